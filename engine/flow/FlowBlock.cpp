// Reading blocks and variables from scene data, with the block and command in every error.
#include "engine/flow/FlowBlock.h"

#include <set>
#include <utility>

#include "engine/ui/Image.h"

namespace engine {
namespace {

// Turns flowchart JSON into blocks: the list codec calls ReadBlock for each entry, which reads its
// "on" with ReadTrigger and its commands with ReadCommands, and an "if" leads back into
// ReadCommands for its branches. Each level hands down a growing "where" text, so an error deep in
// a branch still tells its place. Object references, operations and component types are looked up
// while reading, so a bad one throws FieldError here and not when the command runs. Writing
// returns the JSON each block was read from.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Reads one command's arguments, naming the argument in its errors.
class Args {
public:
    Args(const Json& j, std::string command) : m_j(j), m_command(std::move(command)) {}

    // A key set to null counts as present, so String and Bool refuse it and do not use the
    // fallback.
    bool Has(const char* key) const { return m_j.contains(key); }

    std::string String(const char* key, bool required = true, std::string fallback = "") const {
        if (!Has(key)) return Missing(key, required, std::move(fallback));
        if (!m_j[key].is_string()) throw Wrong(key, FieldError::Wanted("a string", m_j[key]));
        return m_j[key].get<std::string>();
    }
    bool Bool(const char* key, bool fallback) const {
        if (!Has(key)) return fallback;
        if (!m_j[key].is_boolean()) throw Wrong(key, FieldError::Wanted("true or false", m_j[key]));
        return m_j[key].get<bool>();
    }
    float Amount(const char* key) const {
        if (!Has(key)) throw FieldError(m_command + ": " + Quoted(key) + " is missing");
        try {
            double d = ReadFiniteNumber(m_j[key]);
            // Thrown inside the try on purpose: the catch below adds the command and key, as it
            // does for errors from ReadFiniteNumber.
            if (d < 0) throw FieldError::Wanted("a number, 0 or more", m_j[key]);
            return static_cast<float>(d);
        } catch (const FieldError& e) {
            throw Wrong(key, e);
        }
    }
    // "@Name" to an object id; absent is the flowchart's own object (id 0) unless required.
    uint64_t Object(const char* key, RefResolver& resolver, std::string& name, bool required) const {
        if (!Has(key)) {
            if (required) throw FieldError(m_command + ": " + Quoted(key) + " is missing");
            return 0;
        }
        try {
            GameObject* object = ReadObjectRef(m_j[key], resolver);
            // An empty reference is refused, so it cannot be mistaken for an absent key, which
            // returns 0 and leaves name untouched.
            if (!object) throw FieldError::Wanted("a reference \"@Name\"", m_j[key]);
            name = object->name;
            return object->id();
        } catch (const FieldError& e) {
            throw Wrong(key, e);
        }
    }

private:
    std::string Missing(const char* key, bool required, std::string fallback) const {
        if (required) throw FieldError(m_command + ": " + Quoted(key) + " is missing");
        return fallback;
    }
    FieldError Wrong(const char* key, const FieldError& e) const {
        // For a bad wait this gives: command 2, wait, "seconds": followed by what was wanted.
        // ReadBlock later puts the block's name in front.
        return FieldError(m_command + ", " + Quoted(key) + ": " + e.what());
    }
    // Held by reference, so an Args must not outlive the JSON it reads; the readers here keep it
    // local to one call.
    const Json& m_j;
    std::string m_command;
};

// Declared ahead because ReadCommand calls both, and ReadCommands calls ReadCommand in turn for
// nested branches.
std::vector<FlowCommand> ReadCommands(const Json& list, const std::string& where, RefResolver& resolver);
FlowTrigger ReadTrigger(const Json& on, const std::string& where, RefResolver& resolver);

// "Class.Operation" of a registered class, checked now so a typo fails at load.
void CheckOperation(const std::string& operation, const std::string& where) {
    // The last dot splits the text, so "A.B.Run" is operation "Run" of class "A.B".
    auto dot = operation.rfind('.');
    // Refuses a text with no dot, an empty class (".Run") and an empty operation ("Door.", where
    // the dot at 4 plus 1 equals the size 5).
    if (dot == std::string::npos || dot == 0 || dot + 1 == operation.size()) {
        throw FieldError(where + ": operation " + Quoted(operation) + ": wanted \"Class.Operation\"");
    }
    const TypeInfo* type = Registry::Get().Find(operation.substr(0, dot));
    if (!type) throw FieldError(where + ": operation " + Quoted(operation) + ": unknown class");
    if (!type->FindOperation(operation.substr(dot + 1))) {
        throw FieldError(where + ": operation " + Quoted(operation) + ": " + type->name + " has no such operation");
    }
}

void CheckBehaviourType(const std::string& component, const std::string& where) {
    const TypeInfo* type = Registry::Get().Find(component);
    if (!type) throw FieldError(where + ": unknown component type " + Quoted(component));
    // Only types that count as a Behaviour can be the subject of an "enable" command.
    if (!type->Is("Behaviour")) throw FieldError(where + ": " + component + " cannot be enabled or disabled");
}

void ReadMenu(FlowCommand& command, const Json& args, const std::string& where) {
    Args a(args, where);
    command.who = a.String("who", false);
    command.text = a.String("text", false);
    // An empty list is refused as well, since the player would have nothing to pick.
    if (!args.contains("options") || !args["options"].is_array() || args["options"].empty()) {
        throw FieldError(where + ": \"options\": wanted a list of {text, block}");
    }
    const Json& options = args["options"];
    bool cancel = false;
    for (size_t i = 0; i < options.size(); ++i) {
        // Options are counted from 1 in messages, as commands are.
        std::string at = where + ", option " + std::to_string(i + 1);
        if (!options[i].is_object())
            throw FieldError(at + ": " + FieldError::Wanted("{text, block}", options[i]).what());
        Args o(options[i], at);
        command.options.push_back({o.String("text"), o.String("block"), o.Bool("cancel", false)});
        // The exchange runs only for an option marked cancel: it returns false for the first and
        // sets the flag, then returns true for a second, which throws.
        if (command.options.back().cancel && std::exchange(cancel, true))
            throw FieldError(at + ": \"cancel\": a second option marked cancel");
    }
}

FlowCommand ReadCommand(const Json& j, const std::string& where, RefResolver& resolver) {
    // Exactly one key is required: the key is the command's name and its value the arguments. This
    // check also makes the begin() calls below valid.
    if (!j.is_object() || j.size() != 1) {
        throw FieldError(where + ": " + FieldError::Wanted("one command, {\"say\": {...}}", j).what());
    }
    const std::string name = j.begin().key();
    const Json& args = j.begin().value();
    if (!args.is_object()) throw FieldError(where + ", " + name + ": " + FieldError::Wanted("an object", args).what());
    Args a(args, where + ", " + name);
    FlowCommand c;
    c.where = where;
    if (name == "say") {
        c.kind = FlowCommandKind::Say;
        c.who = a.String("who", false);
        c.text = a.String("text");
        c.portrait = a.String("portrait", false);
        if (!Image::IsSprite(c.portrait)) throw FieldError(where + ", say: unknown portrait " + Quoted(c.portrait));
        if (a.Has("until")) {
            const std::string at = where + ", say, \"until\"";
            // The same reader as a block's "on", so a line can wait for the same events, except
            // the one refused below.
            c.until = ReadTrigger(args["until"], at, resolver);
            // A line shows only while its flowchart runs, so its start is over by then.
            if (c.until.event == FlowEvent::Start) throw FieldError(at + ": a line cannot wait for \"start\"");
        }
    } else if (name == "menu") {
        c.kind = FlowCommandKind::Menu;
        ReadMenu(c, args, where + ", menu");
    } else if (name == "call") {
        c.kind = FlowCommandKind::Call;
        // With no "target" the id stays 0 and targetName stays empty.
        c.targetId = a.Object("target", resolver, c.targetName, false);
        c.operation = a.String("operation");
        c.arg = a.String("arg", false);
        CheckOperation(c.operation, where + ", call");
    } else if (name == "set") {
        c.kind = FlowCommandKind::Set;
        c.var = a.String("var");
        // Checked separately because Bool would quietly fall back to true; a "set" has to say
        // which value it means.
        if (!a.Has("value")) throw FieldError(where + ", set: \"value\" is missing");
        c.value = a.Bool("value", true);
    } else if (name == "if") {
        c.kind = FlowCommandKind::If;
        c.var = a.String("var");
        // With "equals" left out the test is whether the variable is true.
        c.value = a.Bool("equals", true);
        // Either branch may be left out and is then empty. Inside command 3 the first nested
        // command is reported as "command 3, then 1".
        if (args.contains("then")) c.then = ReadCommands(args["then"], where + ", then", resolver);
        if (args.contains("else")) c.otherwise = ReadCommands(args["else"], where + ", else", resolver);
    } else if (name == "wait") {
        c.kind = FlowCommandKind::Wait;
        c.seconds = a.Amount("seconds");
    } else if (name == "activate") {
        c.kind = FlowCommandKind::Activate;
        // Unlike the target of "call" and "enable", the object must be named here.
        c.targetId = a.Object("object", resolver, c.targetName, true);
        c.value = a.Bool("value", true);
    } else if (name == "enable") {
        c.kind = FlowCommandKind::Enable;
        c.targetId = a.Object("target", resolver, c.targetName, false);
        c.component = a.String("component");
        c.value = a.Bool("value", true);
        CheckBehaviourType(c.component, where + ", enable");
    } else if (name == "play") {
        c.kind = FlowCommandKind::Play;
        c.clip = a.String("clip");
    } else if (name == "send") {
        c.kind = FlowCommandKind::Send;
        c.message = a.String("message");
    } else if (name == "jump") {
        c.kind = FlowCommandKind::Jump;
        // Kept as a name, because the block may stand further down the list and not be read yet.
        c.block = a.String("block");
    } else if (name == "stop") {
        c.kind = FlowCommandKind::Stop;
    } else {
        throw FieldError(where + ": unknown command " + Quoted(name));
    }
    return c;
}

std::vector<FlowCommand> ReadCommands(const Json& list, const std::string& where, RefResolver& resolver) {
    if (!list.is_array()) throw FieldError(where + ": " + FieldError::Wanted("a list of commands", list).what());
    std::vector<FlowCommand> out;
    // The block's own list passes an empty where and gives "command 1"; a branch passes "command
    // 3, then" and gives "command 3, then 1".
    const std::string prefix = where.empty() ? "command " : where + " ";
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back(ReadCommand(list[i], prefix + std::to_string(i + 1), resolver));
    return out;
}

// A block's "on", or a line's "until"; where names it in errors.
FlowTrigger ReadTrigger(const Json& on, const std::string& where, RefResolver& resolver) {
    if (!on.is_object()) throw FieldError(where + ": " + FieldError::Wanted("{event, ...}", on).what());
    Args a(on, where);
    std::string event = a.String("event");
    FlowTrigger t;
    if (event == "start") {
        t.event = FlowEvent::Start;
    } else if (event == "tapped" || event == "playerEnters") {
        // Both events need an object and share its fields; without "range" the trigger keeps its
        // default range.
        t.event = event == "tapped" ? FlowEvent::Tapped : FlowEvent::PlayerEnters;
        t.objectId = a.Object("object", resolver, t.objectName, true);
        if (a.Has("range")) t.range = a.Amount("range");
    } else if (event == "message") {
        t.event = FlowEvent::Message;
        // The message name and the key name share one field, so t.event has to be checked before
        // t.name is read.
        t.name = a.String("message");
    } else if (event == "key") {
        t.event = FlowEvent::Key;
        t.name = a.String("key");
    } else {
        throw FieldError(where + ": unknown event " + Quoted(event));
    }
    return t;
}

FlowBlock ReadBlock(const Json& j, RefResolver& resolver) {
    FlowBlock block;
    // Copied whole for Write, so "note", which is not read into any other field, survives a round
    // trip.
    block.source = j;
    // The name is checked before the try, because the catch below needs it for its prefix.
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        throw FieldError(FieldError::Wanted("a block {name, on, commands}", j).what());
    }
    block.name = j["name"].get<std::string>();
    try {
        for (auto& [key, value] : j.items()) {
            // Without this a misspelt "comands" would be ignored and the block would load with
            // nothing to do.
            if (key != "name" && key != "on" && key != "commands" && key != "note")
                throw FieldError("unknown key " + Quoted(key));
        }
        // Both parts are optional: without "on" the block keeps the default trigger, without
        // "commands" its list is empty.
        if (j.contains("on")) block.on = ReadTrigger(j["on"], "\"on\"", resolver);
        if (j.contains("commands")) block.commands = ReadCommands(j["commands"], "", resolver);
    } catch (const FieldError& e) {
        // Gives, for example: block "Intro", "on": unknown event "tap".
        throw FieldError("block " + Quoted(block.name) + ", " + e.what());
    }
    return block;
}

}  // namespace

// Visits a command before its branches, and "then" before "else", to any depth. Both branches are
// visited whatever the variable holds, so this suits checks over all commands, not running them.
void ForEachCommand(const std::vector<FlowCommand>& commands, const std::function<void(const FlowCommand&)>& visit) {
    for (auto& c : commands) {
        visit(c);
        ForEachCommand(c.then, visit);
        ForEachCommand(c.otherwise, visit);
    }
}

FlowVariables FieldCodec<FlowVariables>::Read(const Json& j, RefResolver&) {
    if (!j.is_object()) throw FieldError::Wanted("an object of true/false variables", j);
    FlowVariables out;
    for (auto& [name, value] : j.items()) {
        if (!value.is_boolean())
            throw FieldError("variable " + Quoted(name) + ": " + FieldError::Wanted("true or false", value).what());
        out.values[name] = value.get<bool>();
    }
    return out;
}

Json FieldCodec<FlowVariables>::Write(const FlowVariables& variables) {
    // Starts as an object so that no variables write {} and not null, which Read would refuse.
    Json out = Json::object();
    for (auto& [name, value] : variables.values) out[name] = value;
    return out;
}

std::vector<FlowBlock> FieldCodec<std::vector<FlowBlock>>::Read(const Json& j, RefResolver& resolver) {
    if (!j.is_array()) throw FieldError::Wanted("a list of blocks", j);
    std::vector<FlowBlock> out;
    std::set<std::string> names;
    for (auto& entry : j) {
        out.push_back(ReadBlock(entry, resolver));
        // insert reports false when the name is already there. Names must be unique within the
        // list, because "jump" and menu options pick a block by name alone.
        if (!names.insert(out.back().name).second)
            throw FieldError("block " + Quoted(out.back().name) + ": a second block of that name");
    }
    return out;
}

Json FieldCodec<std::vector<FlowBlock>>::Write(const std::vector<FlowBlock>& blocks) {
    Json out = Json::array();
    // The kept source is written, not the parsed fields: a change to a block's commands or trigger
    // in memory is saved only if its source is changed too.
    for (auto& b : blocks) out.push_back(b.source);
    return out;
}

}  // namespace engine
