// Button clicks and the onClick entries' JSON form.
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// Runs a button's bound operations and converts each binding to and from scene JSON. Click walks a
// copied list and hands every entry with a live target to the registry; an entry whose target is
// null or destroyed is logged and skipped. Read checks the JSON key by key and throws FieldError
// at the first mismatch, so a call it returns has a target and a dotted operation name.
void Button::Click() {
    // A copy: an operation may change this list or destroy the button.
    std::vector<ButtonCall> calls = onClick;
    // Taken before the loop, because once an operation has destroyed this button the log text
    // could no longer ask it for its name.
    std::string buttonName = gameObject().name;
    for (size_t i = 0; i < calls.size(); ++i) {
        const ButtonCall& call = calls[i];
        // Checked on each pass, since an earlier entry's operation can destroy a later entry's
        // target.
        if (!call.target || call.target->destroyed()) {
            Log::Error("button \"" + buttonName + "\", onClick " + std::to_string(i) + " (" + call.operation +
                       "): no target object");
            continue;
        }
        Registry::Get().CallOperation(*call.target, call.operation, call.arg);
    }
}

ButtonCall FieldCodec<ButtonCall>::Read(const Json& j, RefResolver& resolver) {
    if (!j.is_object()) throw FieldError::Wanted("{\"target\", \"operation\", \"arg\"}", j);
    // Since arg is optional, a misspelt "args" would otherwise be dropped without a word.
    for (auto& [key, value] : j.items()) {
        if (key != "target" && key != "operation" && key != "arg") {
            throw FieldError("unknown key \"" + key + "\", wanted target, operation or arg");
        }
    }
    ButtonCall call;
    if (!j.contains("target")) throw FieldError("target: missing");
    try {
        call.target = ReadObjectRef(j["target"], resolver);
    } catch (const FieldError& e) {
        throw FieldError(std::string("target: ") + e.what());
    }
    if (!call.target) throw FieldError("target: wanted a reference \"@Name\", found null");
    if (!j.contains("operation") || !j["operation"].is_string()) {
        throw FieldError("operation: wanted \"Class.Operation\", found " +
                         (j.contains("operation") ? Describe(j["operation"]) : std::string("nothing")));
    }
    call.operation = j["operation"].get<std::string>();
    // Only the dot is checked: "Door.Open" passes and "Open" throws, but an operation nobody
    // registered is not noticed here.
    if (call.operation.find('.') == std::string::npos) {
        throw FieldError("operation: wanted \"Class.Operation\", found \"" + call.operation + "\"");
    }
    if (j.contains("arg")) {
        if (!j["arg"].is_string()) throw FieldError("arg: wanted a string, found " + Describe(j["arg"]));
        call.arg = j["arg"].get<std::string>();
    }
    return call;
}

Json FieldCodec<ButtonCall>::Write(const ButtonCall& call) {
    Json out = {{"target", WriteObjectRef(call.target)}, {"operation", call.operation}};
    // An absent arg reads back as the empty default, so leaving it out loses nothing.
    if (!call.arg.empty()) out["arg"] = call.arg;
    return out;
}

TIPTOE_REGISTER(Button) { registry.Type<Button>("Button").Field("onClick", &Button::onClick); }

}  // namespace engine
