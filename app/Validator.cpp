// The content validator: each scene of the build list in an engine of its own, checked after
// one frame, so references components take for themselves in Awake and Start are in place.
#include "app/Validator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include <glm/glm.hpp>

#include "engine/core/ContentRules.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/ui/Button.h"

namespace app {
namespace {

using engine::Json;

// Tags, the player and what must be reached come from the game's rules (ContentRules.h).
const engine::ContentRules& Rules() { return engine::ContentRules::Game(); }
// A device stands by a wall or on furniture: the player operates it from the nearest floor.
constexpr float kOperateReach = 2.0f;
// Length of the single frame a scene plays before it is checked, one sixtieth of a second. It is
// fixed, so the step doesn't depend on how fast the machine runs.
constexpr float kFrameTime = 1.0f / 60.0f;

// Collects the findings of one scene. An instance serves a single scene, because the variable uses
// gathered during the component pass stay in it and are judged against that scene's flowcharts.
class SceneCheck {
public:
    // Keeps a reference to the caller's list, so that list must outlive this object. Findings from
    // successive scenes go into the same list, in build order.
    SceneCheck(std::string file, std::vector<Finding>& out) : m_file(std::move(file)), m_out(out) {}

    // Needs a started scene, since the engine's scene pointer is dereferenced without a test. The
    // loop over components must finish before CheckFlowVariables, which reads the uses that
    // CheckFlowchart stored on the way.
    void Run(engine::Engine& engine) {
        engine::Scene& scene = *engine.scene();
        for (auto& object : scene.objects()) {
            CheckTag(*object);
            for (auto& component : object->components()) CheckComponent(scene, *object, *component);
        }
        CheckFlowVariables(scene);
        CheckReachable(engine, scene);
        // The game's own checks report through a callback bound to this object, so their findings
        // get the same file name as the built-in ones. The callback is good only while this object
        // lives.
        for (auto& check : Rules().sceneChecks) {
            check(scene, [this](const std::string& object, const std::string& message) { Add(object, message); });
        }
    }

    // Whatever is reported here counts as a failure: the last field is the warning flag, and it is
    // false.
    void Add(const std::string& object, const std::string& message) {
        m_out.push_back({m_file, object, message, false});
    }

private:
    void CheckTag(const engine::GameObject& object) {
        if (object.tag == "Untagged" || Rules().tags.count(object.tag)) return;
        Add(object.name, "tag \"" + object.tag + "\" is compared by no code");
    }

    // A component without type information is skipped altogether, including the button and
    // flowchart checks below.
    void CheckComponent(const engine::Scene& scene, const engine::GameObject& object,
                        const engine::Component& component) {
        const engine::TypeInfo* info = component.typeInfo();
        if (!info) return;
        // A type lists its own fields, so the walk goes up through the bases to reach inherited
        // references as well.
        for (const engine::TypeInfo* t = info; t; t = t->base()) {
            for (auto& field : t->fields) CheckReference(object, component, field);
        }
        if (auto* button = dynamic_cast<const engine::Button*>(&component)) CheckButton(object, *button);
        if (auto* flowchart = dynamic_cast<const engine::Flowchart*>(&component))
            CheckFlowchart(scene, object, *flowchart);
    }

    // Reads the reference through its JSON form: null means unset, and an array is a list of
    // references tested one by one. With [door, null, lamp] the finding names element 1. An empty
    // list passes.
    void CheckReference(const engine::GameObject& object, const engine::Component& component,
                        const engine::FieldInfo& field) {
        if (!field.isReference || field.optional) return;
        Json value = field.get(component);
        std::string where = "component " + std::string(component.typeName()) + ", field \"" + field.name + "\": ";
        if (value.is_null()) {
            Add(object.name, where + "reference not set");
            return;
        }
        if (!value.is_array()) return;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i].is_null()) Add(object.name, where + "element " + std::to_string(i) + " not set");
        }
    }

    void CheckButton(const engine::GameObject& object, const engine::Button& button) {
        for (size_t i = 0; i < button.onClick.size(); ++i) {
            const engine::ButtonCall& call = button.onClick[i];
            std::string where = "component Button, onClick " + std::to_string(i) + ": ";
            if (!call.target) {
                Add(object.name, where + "target not set");
                // Without a target there is nothing to look the operation up on, so this call is
                // done; the button's later calls are still checked.
                continue;
            }
            std::string why = MissingOperation(*call.target, call.operation);
            if (!why.empty()) Add(object.name, where + why);
        }
    }

    // "" when the object carries a component with that operation, else what is missing.
    static std::string MissingOperation(const engine::GameObject& target, const std::string& classDotOperation) {
        // Splits at the last dot, so the class part may hold dots itself: "Door.Open" gives "Door"
        // and "Open", while "A.Door.Open" gives "A.Door" and "Open".
        auto dot = classDotOperation.rfind('.');
        if (dot == std::string::npos) return "operation \"" + classDotOperation + "\" wants \"Class.Operation\"";
        std::string className = classDotOperation.substr(0, dot);
        // The tests run from general to specific: known class, then operation on that class, then
        // a component of it on the target. The message thus names the first thing that is wrong.
        const engine::TypeInfo* type = engine::Registry::Get().Find(className);
        if (!type) return "operation \"" + classDotOperation + "\": no class \"" + className + "\"";
        if (!type->FindOperation(classDotOperation.substr(dot + 1))) {
            return "operation \"" + classDotOperation + "\": " + className + " has no such operation";
        }
        for (auto& component : target.components()) {
            const engine::TypeInfo* info = component->typeInfo();
            // Is() is asked rather than comparing names, so a component of a derived class
            // satisfies a call written against its base.
            if (info && info->Is(className)) return "";
        }
        return "operation \"" + classDotOperation + "\": object \"" + target.name + "\" has no " + className;
    }

    static const engine::GameObject* FindById(const engine::Scene& scene, uint64_t id) {
        for (auto& object : scene.objects()) {
            if (object->id() == id) return object.get();
        }
        return nullptr;
    }

    // Calls are judged at once, but variable uses are only noted, because a flowchart on an object
    // visited later may hold the variable.
    void CheckFlowchart(const engine::Scene& scene, const engine::GameObject& object,
                        const engine::Flowchart& flowchart) {
        for (auto& block : flowchart.blocks()) {
            engine::ForEachCommand(block.commands, [&](const engine::FlowCommand& command) {
                std::string where = "component Flowchart, block \"" + block.name + "\", " + command.where + ": ";
                if (command.kind == engine::FlowCommandKind::If || command.kind == engine::FlowCommandKind::Set) {
                    m_varsUsed.push_back({object.name, where, command.var});
                }
                // A return inside this lambda ends the work on one command, not the walk through
                // the block.
                if (command.kind != engine::FlowCommandKind::Call) return;
                // A target id of 0 means the flowchart's own object. Another id must match an
                // object in the scene; when none does, the finding gives the stored target name,
                // as there is no object to ask.
                const engine::GameObject* target = command.targetId ? FindById(scene, command.targetId) : &object;
                if (!target) {
                    Add(object.name, where + "call target \"" + command.targetName + "\" is not in the scene");
                    return;
                }
                std::string why = MissingOperation(*target, command.operation);
                if (!why.empty()) Add(object.name, where + why);
            });
        }
    }

    // The names held by the flowcharts found in the scene are pooled first, so a command may use a
    // variable that another object's flowchart holds. A name missing from the pool is reported
    // once per use, with the block and command where it stands.
    void CheckFlowVariables(const engine::Scene& scene) {
        std::set<std::string, std::less<>> held;
        for (auto* flowchart : scene.FindComponents<engine::Flowchart>(true)) {
            for (auto& [name, value] : flowchart->variables()) held.insert(name);
        }
        for (auto& use : m_varsUsed) {
            if (!held.count(use.variable))
                Add(use.object, use.where + "variable \"" + use.variable + "\" is held by no flowchart");
        }
    }

    // Does nothing when there is no navigation world, no player tag in the rules, or no object
    // with that tag. With several tagged objects the first in scene order is the player.
    void CheckReachable(engine::Engine& engine, const engine::Scene& scene) {
        auto* nav = engine.Find<engine::NavigationWorld>();
        const engine::GameObject* player = nullptr;
        for (auto& object : scene.objects()) {
            if (!Rules().playerTag.empty() && object->CompareTag(Rules().playerTag)) {
                player = object.get();
                break;
            }
        }
        if (!nav || !player) return;
        // Read after the first frame, so this is where the player stands once Awake, Start and one
        // update have run.
        glm::vec3 start = player->transform().position();
        for (auto& object : scene.objects()) {
            if (object.get() == player || !NeedsReaching(*object)) continue;
            if (Reachable(*nav, start, object->transform().position())) continue;
            Add(object->name, "the navmesh does not reach it from the player's start (\"" + player->name + "\")");
        }
    }

    // Either the object's tag or the type name of one of its components is enough. The type name
    // is compared exactly, so a derived type needs its own entry in the rules.
    static bool NeedsReaching(const engine::GameObject& object) {
        if (Rules().reachTags.count(object.tag)) return true;
        for (auto& component : object.components()) {
            if (Rules().reachTypes.count(component->typeName())) return true;
        }
        return false;
    }

    // Tries the position itself first, then the nearest navmesh point. That point must be both
    // close enough and reachable, so floor beside the object but cut off from the player doesn't
    // count.
    static bool Reachable(const engine::NavigationWorld& nav, glm::vec3 from, glm::vec3 to) {
        if (nav.IsReachable(from, to)) return true;
        glm::vec3 floor;
        if (!nav.NearestPoint(to, floor)) return false;
        // Height is left out, so a switch high on a wall is measured from the floor below it. With
        // the object at (3, 1.5, 0) and the floor point at (1.5, 0, 0) the distance is 1.5, within
        // the reach of 2.
        glm::vec2 apart(floor.x - to.x, floor.z - to.z);
        return glm::length(apart) <= kOperateReach && nav.IsReachable(from, floor);
    }

    struct VariableUse {
        std::string object, where, variable;
    };
    std::string m_file;
    std::vector<Finding>& m_out;
    std::vector<VariableUse> m_varsUsed;
};

// mkdtemp writes the final name over the X characters in place, hence the writable,
// zero-terminated copy. The result is empty when the folder can't be made.
std::string ThrowawayFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-validate-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return "";
    return buffer.data();
}

// Ends early, without running the checks, when the file is missing or the loader rejects it.
void ValidateScene(const engine::EngineOptions& engineOptions, const std::string& name, std::vector<Finding>& out) {
    engine::Engine engine(engineOptions);
    std::string file = engine.scenes().sceneDir() + "/" + name + ".json";
    if (!std::filesystem::exists(file)) {
        // A missing file is a warning, so by itself it doesn't fail the run; ValidateBuild adds a
        // failure when every listed file is missing.
        out.push_back({file, "", "the build list names \"" + name + "\", which has no file", true});
        return;
    }
    SceneCheck check(file, out);
    std::unique_ptr<engine::Scene> scene;
    try {
        scene = engine.scenes().loader().LoadFile(file, engine.scenes().BuildIndexOf(name));
    } catch (const engine::SceneError& e) {
        // The loader's line already names the file first.
        std::string message = e.what();
        // Finding::Text() puts the file in front again, so the prefix is cut to avoid printing it
        // twice. The 2 covers the colon and the space.
        if (message.rfind(file + ": ", 0) == 0) message = message.substr(file.size() + 2);
        out.push_back({file, "", message, false});
        return;
    }
    scene->SetName(name);
    // Faults raised while the scene wakes and plays its first frame are findings too.
    int listener = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) {
        if (line.rfind("configuration fault: ", 0) == 0) check.Add("", line);
    });
    engine.StartScene(std::move(scene));
    engine.RunFrame(kFrameTime);
    // The listener captures check by reference, so it is taken off before this function returns
    // and check is gone.
    engine::Log::RemoveListener(listener);
    // The local pointer was moved into the engine, so the scene is asked for there, and it may be
    // null after the frame.
    if (engine.scene()) check.Run(engine);
}

}  // namespace

// Gives "warning: FILE: object "Door": message". The warning and object parts drop out when they
// don't apply, as for a finding about the file as a whole.
std::string Finding::Text() const {
    std::string out = warning ? "warning: " : "";
    out += file + ":";
    if (!object.empty()) out += " object \"" + object + "\":";
    return out + " " + message;
}

std::vector<Finding> ValidateBuild(const Options& options) {
    std::vector<Finding> out;
    std::string dataDir = ThrowawayFolder();
    // Opened before the first engine is built, so that preferences are already pointed at the
    // temporary folder when scenes run.
    engine::Prefs::Open(dataDir);
    engine::EngineOptions engineOptions;
    engineOptions.headless = true;
    engineOptions.muted = true;
    engineOptions.assetDir = options.assets;
    std::vector<std::string> names;
    std::string sceneDir;
    {
        // This engine serves just to read the build list. The names and the folder are copied out,
        // and it is destroyed before the engines of the single scenes are built.
        engine::Engine engine(engineOptions);
        sceneDir = engine.scenes().sceneDir();
        if (engine.scenes().buildList().empty()) {
            out.push_back({engine.scenes().sceneDir() + "/build.json", "", "the build list is unusable", false});
        }
        names = engine.scenes().buildList();
    }
    for (auto& name : names) ValidateScene(engineOptions, name, out);
    // Nothing checked is not "nothing wrong".
    bool anyFile = false;
    for (auto& name : names) anyFile = anyFile || std::filesystem::exists(sceneDir + "/" + name + ".json");
    if (!names.empty() && !anyFile) {
        out.push_back(
            {sceneDir + "/build.json", "", "no scene of the build list has a file, so nothing was checked", false});
    }
    if (!dataDir.empty()) {
        // The error_code form reports a failed removal instead of throwing, so trouble with
        // cleaning up can't lose the findings.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    return out;
}

// Prints one line per finding and then the totals. Warnings are counted apart and leave the exit
// code at 0: two warnings alone give "validate: 0 findings, 2 warnings" and 0, while one failure
// gives 1.
int RunValidator(const Options& options) {
    std::vector<Finding> findings = ValidateBuild(options);
    int failures = 0;
    int warnings = 0;
    for (auto& finding : findings) {
        std::printf("%s\n", finding.Text().c_str());
        if (finding.warning) ++warnings;
        else ++failures;
    }
    std::printf("validate: %d finding%s, %d warning%s\n", failures, failures == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
    return failures ? 1 : 0;
}

}  // namespace app
