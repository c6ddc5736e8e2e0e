// Scenario files: validated whole first, then played step by step against a real engine.
#include "app/Scenario.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/Events.h"
#include "app/WorldQueries.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace app {
namespace {

using engine::Json;

constexpr double kDefaultTolerance = 1e-4;
constexpr glm::vec2 kReferenceScreen{1280, 720};

// An invalid scenario (exit 2).
struct Invalid {
    std::string what;
};
// An expectation that did not hold, or a step that could not act (exit 1).
struct Failed {
    std::string wanted, got;
};

const std::set<std::string> kTopKeys = {"scene", "sceneFile", "buildIndex", "prefs", "flags", "frameTime", "steps", "note", "description"};
const std::set<std::string> kActions = {"frames", "seconds", "until", "tap", "press", "key", "axis", "gesture", "call",
                                        "setVar", "setFlag", "setField", "setActive", "setEnabled", "move", "turn", "mark", "expect"};
const std::set<std::string> kConditionKeys = {"scene", "buildIndex", "flags", "vars", "active", "enabled", "fields", "prefs",
                                              "timeScale", "near", "anim", "state", "text", "fill", "fov", "logged",
                                              "notLogged", "requested", "requestedNone", "sounds", "not"};

std::string Show(const Json& value) { return engine::Describe(value); }

void ValidateCondition(const Json& cond, const std::string& where) {
    if (!cond.is_object()) throw Invalid{where + ": a condition is an object, found " + Show(cond)};
    // An empty condition would hold whatever the game did.
    if (cond.empty()) throw Invalid{where + ": the condition checks nothing"};
    for (auto& [key, value] : cond.items()) {
        if (!kConditionKeys.count(key)) throw Invalid{where + ": unknown condition \"" + key + "\""};
        if (value.is_structured() && value.empty()) throw Invalid{where + ": \"" + key + "\" checks nothing"};
        if (key == "not") ValidateCondition(value, where + " (not)");
        bool wantsObject = key == "flags" || key == "vars" || key == "active" || key == "enabled" || key == "fields" ||
                           key == "prefs" || key == "near" || key == "anim" || key == "state" || key == "text" ||
                           key == "fill" || key == "requested" || key == "sounds";
        if (wantsObject && !value.is_object()) throw Invalid{where + ": \"" + key + "\" wants an object, found " + Show(value)};
        if (key == "notLogged" && !value.is_array()) throw Invalid{where + ": \"notLogged\" wants a list of lines"};
        if (key == "logged" && !value.is_array() && !value.is_object()) throw Invalid{where + ": \"logged\" wants {line: count} or [lines]"};
        if ((key == "scene") && !value.is_string()) throw Invalid{where + ": \"scene\" wants a name"};
    }
}

void ValidateStep(const Json& step, size_t number) {
    std::string where = "step " + std::to_string(number);
    if (!step.is_object()) throw Invalid{where + ": a step is an object, found " + Show(step)};
    std::string action;
    for (auto& [key, value] : step.items()) {
        if (key == "note") continue;
        if (kActions.count(key)) {
            if (!action.empty() && !(action == "axis" && key == "seconds") && !(action == "seconds" && key == "axis")) {
                throw Invalid{where + ": more than one action (\"" + action + "\" and \"" + key + "\")"};
            }
            if (action.empty() || key == "axis") action = key;
            continue;
        }
        bool modifier = key == "within" || key == "hold" || key == "arg";
        if (!modifier) throw Invalid{where + ": unknown step \"" + key + "\""};
    }
    if (action.empty()) throw Invalid{where + ": no action"};
    auto requireModifier = [&](const char* modifier, const char* forAction) {
        if (step.contains(modifier) && action != forAction) throw Invalid{where + ": \"" + modifier + "\" belongs with \"" + forAction + "\""};
    };
    requireModifier("within", "until");
    requireModifier("hold", "tap");
    requireModifier("arg", "call");
    const Json& value = step[action];
    if (action == "until") {
        ValidateCondition(value, where);
        if (!step.contains("within") || !step["within"].is_number()) throw Invalid{where + ": \"until\" needs \"within\" seconds"};
    }
    if (action == "expect") ValidateCondition(value, where);
    if ((action == "frames" || action == "seconds") && (!value.is_number() || value.get<double>() < 0)) {
        throw Invalid{where + ": \"" + action + "\" wants a non-negative number"};
    }
    if (action == "tap" && !value.is_object()) throw Invalid{where + ": \"tap\" wants {object|world|screen}"};
    if (action == "tap") {
        int targets = int(value.contains("object")) + int(value.contains("world")) + int(value.contains("screen"));
        if (targets != 1 || value.size() != 1) throw Invalid{where + ": \"tap\" wants one of object, world, screen"};
    }
    if ((action == "press" || action == "key" || action == "call") && !value.is_string()) {
        throw Invalid{where + ": \"" + action + "\" wants a string"};
    }
    if (action == "axis" && (!value.is_object() || !step.contains("seconds"))) throw Invalid{where + ": \"axis\" wants {name: value} and \"seconds\""};
    if (action == "gesture") {
        static const std::set<std::string> kinds = {"drag", "swipe", "twist", "pinch"};
        if (!value.is_object() || value.size() != 1 || !kinds.count(value.begin().key())) {
            throw Invalid{where + ": \"gesture\" wants one of drag, swipe, twist, pinch"};
        }
    }
    bool mapAction = action == "setVar" || action == "setFlag" || action == "setField" || action == "setActive" ||
                     action == "setEnabled" || action == "move" || action == "turn";
    if (mapAction && !value.is_object()) throw Invalid{where + ": \"" + action + "\" wants an object"};
}

// Splits "A/B/Component.field" into the object path and the rest.
bool SplitObjectPath(const std::string& text, std::string& object, std::string& rest) {
    auto slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= text.size()) return false;
    object = text.substr(0, slash);
    rest = text.substr(slash + 1);
    return true;
}

bool SplitLastDot(const std::string& text, std::string& left, std::string& right) {
    auto dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return false;
    left = text.substr(0, dot);
    right = text.substr(dot + 1);
    return true;
}

bool SameValue(const Json& actual, const Json& expected, double tolerance) {
    if (actual.is_number() && expected.is_number()) {
        return std::abs(actual.get<double>() - expected.get<double>()) <= tolerance;
    }
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i) {
            if (!SameValue(actual[i], expected[i], tolerance)) return false;
        }
        return true;
    }
    return actual == expected;
}

// "v or [v, tol]": the tolerance form when the pair's shape fits the value's.
void SplitTolerance(const Json& actual, const Json& expected, Json& value, double& tolerance) {
    value = expected;
    tolerance = kDefaultTolerance;
    if (!expected.is_array() || expected.size() != 2 || !expected[1].is_number()) return;
    bool numberPair = actual.is_number() && expected[0].is_number();
    bool vectorPair = actual.is_array() && expected[0].is_array();
    if (numberPair || vectorPair) {
        value = expected[0];
        tolerance = expected[1].get<double>();
    }
}

class Runner : public engine::RefResolver {
public:
    Runner(std::string file, const Options& options) : m_file(std::move(file)), m_options(options) {}

    int Run() {
        Json data;
        try {
            data = engine::ReadJsonFile(m_file);
            Validate(data);
        } catch (const engine::SceneError& e) {
            return Report(2, e.what());
        } catch (const Invalid& e) {
            return Report(2, "scenario " + m_file + ": " + e.what);
        }
        std::string dataDir = MakeThrowawayFolder();
        int code = Play(data, dataDir);
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
        return code;
    }

    engine::GameObject* FindObject(std::string_view nameOrPath) override {
        auto* scene = m_engine ? m_engine->scene() : nullptr;
        return scene ? scene->Find(nameOrPath) : nullptr;
    }

private:
    static int Report(int code, const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return code;
    }

    void Validate(const Json& data) {
        if (!data.is_object()) throw Invalid{"a scenario is an object, found " + Show(data)};
        for (auto& [key, value] : data.items()) {
            if (!kTopKeys.count(key)) throw Invalid{"unknown key \"" + key + "\""};
        }
        if (data.contains("scene") == data.contains("sceneFile")) throw Invalid{"wants \"scene\" or \"sceneFile\""};
        if (data.contains("scene") && !data["scene"].is_string()) throw Invalid{"\"scene\" wants a name"};
        if (data.contains("sceneFile") && !data["sceneFile"].is_string()) throw Invalid{"\"sceneFile\" wants a path"};
        if (data.contains("buildIndex") && !data["buildIndex"].is_number_integer()) throw Invalid{"\"buildIndex\" wants a whole number"};
        if (data.contains("prefs")) {
            if (!data["prefs"].is_object()) throw Invalid{"\"prefs\" wants {key: whole number}"};
            for (auto& [key, value] : data["prefs"].items()) {
                if (!value.is_number_integer()) throw Invalid{"prefs \"" + key + "\" wants a whole number"};
            }
        }
        if (data.contains("flags")) {
            if (!data["flags"].is_object()) throw Invalid{"\"flags\" wants {\"Class.field\": value}"};
            for (auto& [key, value] : data["flags"].items()) {
                if (!engine::Registry::Get().FindStatic(key)) throw Invalid{"flags: no flag \"" + key + "\""};
            }
        }
        if (data.contains("frameTime")) {
            const Json& t = data["frameTime"];
            if (!t.is_number() || !(t.get<double>() > 0) || t.get<double>() > engine::Time::kMaxFrameTime) {
                throw Invalid{"\"frameTime\" wants seconds between 0 and 1/3"};
            }
        }
        if (!data.contains("steps") || !data["steps"].is_array()) throw Invalid{"wants \"steps\": [...]"};
        for (size_t i = 0; i < data["steps"].size(); ++i) ValidateStep(data["steps"][i], i + 1);
    }

    static std::string MakeThrowawayFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-scenario-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) return (std::filesystem::temp_directory_path() / "tiptoe-scenario").string();
        return buffer.data();
    }

    int Play(const Json& data, const std::string& dataDir) {
        engine::Prefs::Open(dataDir);
        if (data.contains("prefs")) {
            for (auto& [key, value] : data["prefs"].items()) engine::Prefs::SetInt(key, value.get<int>());
        }
        engine::EngineOptions engineOptions;
        engineOptions.headless = true;
        engineOptions.assetDir = m_options.assets;
        engine::Engine engine(engineOptions);
        m_engine = &engine;
        engine::Input::Reset();
        engine::Input::SetScreenSize(kReferenceScreen);
        EventRecorder events(engine, m_options.trace, true);
        m_events = &events;
        m_frameTime = data.value("frameTime", 1.0 / 60.0);

        int code = 0;
        try {
            SetFlags(data);
            StartScene(data);
            const Json& steps = data["steps"];
            for (m_step = 1; m_step <= steps.size(); ++m_step) {
                const Json& step = steps[m_step - 1];
                m_note = step.value("note", "");
                RunStep(step);
            }
        } catch (const Failed& f) {
            std::string step = "step " + std::to_string(m_step) + (m_note.empty() ? "" : " (" + m_note + ")");
            code = Report(1, "scenario " + m_file + ": " + step + ": wanted " + f.wanted + ", got " + f.got);
        } catch (const Invalid& e) {
            code = Report(2, "scenario " + m_file + ": step " + std::to_string(m_step) + ": " + e.what);
        } catch (const engine::Json::exception& e) {
            // A value of the wrong kind that no check above caught: still an invalid scenario.
            code = Report(2, "scenario " + m_file + ": step " + std::to_string(m_step) + ": " + e.what());
        }
        m_events = nullptr;
        m_engine = nullptr;
        return code;
    }

    void SetFlags(const Json& data) {
        if (!data.contains("flags")) return;
        for (auto& [key, value] : data["flags"].items()) SetFlag(key, value);
    }

    void SetFlag(const std::string& name, const Json& value) {
        const engine::StaticInfo* info = engine::Registry::Get().FindStatic(name);
        if (!info) throw Invalid{"no flag \"" + name + "\""};
        try {
            info->set(value);
        } catch (const engine::FieldError& e) {
            throw Invalid{"flag \"" + name + "\": " + e.what()};
        }
    }

    void StartScene(const Json& data) {
        m_step = 0;
        if (data.contains("scene")) {
            std::string name = data["scene"].get<std::string>();
            if (!m_engine->StartScene(name)) throw Failed{"scene \"" + name + "\" to start", "it did not load (see the log)"};
            return;
        }
        // A relative scene file is found beside the scenario.
        std::filesystem::path path = data["sceneFile"].get<std::string>();
        if (path.is_relative()) path = std::filesystem::path(m_file).parent_path() / path;
        int index = data.value("buildIndex", 0);
        try {
            m_engine->StartScene(m_engine->scenes().loader().LoadFile(path.lexically_normal().string(), index));
        } catch (const engine::SceneError& e) {
            throw Failed{"scene file " + path.string() + " to load", e.what()};
        }
    }

    // ---- running time ----

    void RunFrames(long frames) {
        for (long i = 0; i < frames; ++i) m_engine->RunFrame(float(m_frameTime));
    }

    long FramesFor(double seconds) const { return std::lround(seconds / m_frameTime); }

    // ---- steps ----

    void RunStep(const Json& step) {
        if (step.contains("frames")) return RunFrames(step["frames"].get<long>());
        if (step.contains("axis")) return Axis(step["axis"], step["seconds"].get<double>());
        if (step.contains("seconds")) return RunFrames(FramesFor(step["seconds"].get<double>()));
        if (step.contains("until")) return Until(step["until"], step["within"].get<double>());
        if (step.contains("tap")) return Tap(TapPoint(step["tap"]), step.value("hold", 0.0));
        if (step.contains("press")) return Press(step["press"].get<std::string>());
        if (step.contains("key")) return Key(step["key"].get<std::string>());
        if (step.contains("gesture")) return Gesture(step["gesture"]);
        if (step.contains("call")) return Call(step["call"].get<std::string>(), step.value("arg", ""));
        if (step.contains("setVar")) return ForEach(step["setVar"], [&](auto& k, auto& v) { SetVar(k, v); });
        if (step.contains("setFlag")) return ForEach(step["setFlag"], [&](auto& k, auto& v) { SetFlag(k, v); });
        if (step.contains("setField")) return ForEach(step["setField"], [&](auto& k, auto& v) { SetField(k, v); });
        if (step.contains("setActive")) return ForEach(step["setActive"], [&](auto& k, auto& v) { SetActive(k, v); });
        if (step.contains("setEnabled")) return ForEach(step["setEnabled"], [&](auto& k, auto& v) { SetEnabled(k, v); });
        if (step.contains("move")) return ForEach(step["move"], [&](auto& k, auto& v) { Move(k, v); });
        if (step.contains("turn")) return ForEach(step["turn"], [&](auto& k, auto& v) { Turn(k, v); });
        if (step.contains("mark")) return m_events->Mark();
        if (step.contains("expect")) {
            Failed failure;
            if (!Holds(step["expect"], failure)) throw failure;
        }
    }

    template <class Fn>
    void ForEach(const Json& map, Fn fn) {
        for (auto& [key, value] : map.items()) fn(key, value);
    }

    void Until(const Json& cond, double within) {
        long limit = std::max(0L, FramesFor(within));
        Failed failure;
        for (long frame = 0;; ++frame) {
            if (Holds(cond, failure)) return;
            if (frame >= limit) break;
            RunFrames(1);
        }
        failure.got += " after " + std::to_string(within) + " s";
        throw failure;
    }

    engine::GameObject& RequireObject(const std::string& name) {
        engine::GameObject* object = FindObject(name);
        if (!object) throw Failed{"an object named \"" + name + "\"", "none"};
        return *object;
    }

    engine::Component& RequireComponent(engine::GameObject& object, const std::string& type) {
        for (auto& c : object.components()) {
            const engine::TypeInfo* info = c->typeInfo();
            if (info && info->Is(type)) return *c;
        }
        throw Failed{"a " + type + " on \"" + object.name + "\"", "none"};
    }

    // "Object/Component.field"
    std::pair<engine::Component*, const engine::FieldInfo*> RequireField(const std::string& path) {
        std::string objectName, rest, type, field;
        if (!SplitObjectPath(path, objectName, rest) || !SplitLastDot(rest, type, field)) {
            throw Invalid{"\"" + path + "\" wants \"Object/Component.field\""};
        }
        engine::Component& component = RequireComponent(RequireObject(objectName), type);
        const engine::FieldInfo* info = component.typeInfo()->FindField(field);
        if (!info) throw Failed{"a field \"" + field + "\" on " + type, "none"};
        return {&component, info};
    }

    glm::vec2 ToScreen(glm::vec2 reference) const {
        return reference * engine::Input::screenSize() / kReferenceScreen;
    }

    glm::vec2 TapPoint(const Json& target) {
        glm::vec2 point;
        std::string why;
        if (target.contains("screen")) return ToScreen(ReadVec2(target["screen"]));
        if (target.contains("world")) {
            if (!ScreenPointOfWorld(ReadVec3(target["world"]), point, why)) throw Failed{"a screen point for the tap", why};
            return point;
        }
        engine::GameObject& object = RequireObject(target["object"].get<std::string>());
        if (!ScreenPointOfWorld(object.transform().position(), point, why)) throw Failed{"a screen point for the tap", why};
        return point;
    }

    static glm::vec2 ReadVec2(const Json& j) {
        try {
            return engine::ReadVector<2>(j);
        } catch (const engine::FieldError& e) {
            throw Invalid{e.what()};
        }
    }

    static glm::vec3 ReadVec3(const Json& j) {
        try {
            return engine::ReadVector<3>(j);
        } catch (const engine::FieldError& e) {
            throw Invalid{e.what()};
        }
    }

    // Down now; up after the hold (or queued at once, so the press shows for one frame).
    void Tap(glm::vec2 point, double hold) {
        engine::Input::InjectPointer(point, true);
        if (hold > 0) RunFrames(std::max(1L, FramesFor(hold)));
        engine::Input::InjectPointer(point, false);
    }

    void Press(const std::string& name) {
        glm::vec2 point;
        std::string why;
        if (!ButtonCentre(RequireObject(name), point, why)) throw Failed{"a button \"" + name + "\" to press", why};
        Tap(point, 0);
    }

    void Key(const std::string& name) {
        engine::Input::InjectKey(name, true);
        engine::Input::InjectKey(name, false);
    }

    void Axis(const Json& axes, double seconds) {
        for (auto& [name, value] : axes.items()) {
            if (!value.is_number()) throw Invalid{"axis \"" + name + "\" wants a number"};
            engine::Input::SetAxis(name, value.get<float>());
        }
        RunFrames(FramesFor(seconds));
        for (auto& [name, value] : axes.items()) engine::Input::SetAxis(name, 0);
    }

    void Gesture(const Json& gesture) {
        auto it = gesture.begin();
        const std::string& kind = it.key();
        const Json& value = it.value();
        engine::GestureEvent event{};
        if (kind == "drag" || kind == "swipe") {
            event.kind = kind == "drag" ? engine::GestureEvent::Kind::Drag : engine::GestureEvent::Kind::Swipe;
            event.delta = ReadVec2(value);
        } else {
            if (!value.is_number()) throw Invalid{"\"" + kind + "\" wants a number"};
            event.kind = kind == "twist" ? engine::GestureEvent::Kind::Twist : engine::GestureEvent::Kind::Pinch;
            (kind == "twist" ? event.degrees : event.pixels) = value.get<float>();
        }
        engine::Input::InjectGesture(event);
    }

    void Call(const std::string& path, const std::string& argument) {
        std::string objectName, operation;
        if (!SplitObjectPath(path, objectName, operation) || operation.find('.') == std::string::npos) {
            throw Invalid{"\"" + path + "\" wants \"Object/Component.Operation\""};
        }
        engine::GameObject& object = RequireObject(objectName);
        if (!engine::Registry::Get().CallOperation(object, operation, argument)) {
            throw Failed{"operation " + operation + " to run on \"" + objectName + "\"", "it failed (see the log)"};
        }
    }

    void SetVar(const std::string& path, const Json& value) {
        std::string objectName, variable, why;
        if (!SplitLastDot(path, objectName, variable)) throw Invalid{"\"" + path + "\" wants \"Object.Variable\""};
        if (!value.is_boolean()) throw Invalid{"setVar \"" + path + "\" wants true or false"};
        if (!SetFlowchartBool(RequireObject(objectName), variable, value.get<bool>(), why)) throw Failed{"variable " + path + " to set", why};
    }

    void SetField(const std::string& path, const Json& value) {
        auto [component, field] = RequireField(path);
        try {
            field->set(*component, value, *this);
        } catch (const engine::FieldError& e) {
            throw Invalid{"setField \"" + path + "\": " + e.what()};
        }
    }

    void SetActive(const std::string& name, const Json& value) {
        if (!value.is_boolean()) throw Invalid{"setActive \"" + name + "\" wants true or false"};
        RequireObject(name).SetActive(value.get<bool>());
    }

    engine::Behaviour& RequireBehaviour(const std::string& path) {
        std::string objectName, type;
        if (!SplitObjectPath(path, objectName, type)) throw Invalid{"\"" + path + "\" wants \"Object/Component\""};
        engine::Component& component = RequireComponent(RequireObject(objectName), type);
        auto* behaviour = dynamic_cast<engine::Behaviour*>(&component);
        if (!behaviour) throw Failed{type + " to be a component that can be enabled", "one that cannot"};
        return *behaviour;
    }

    void SetEnabled(const std::string& path, const Json& value) {
        if (!value.is_boolean()) throw Invalid{"setEnabled \"" + path + "\" wants true or false"};
        RequireBehaviour(path).SetEnabled(value.get<bool>());
    }

    void Move(const std::string& name, const Json& value) { MoveObject(RequireObject(name), ReadVec3(value)); }

    void Turn(const std::string& name, const Json& value) {
        if (!value.is_number()) throw Invalid{"turn \"" + name + "\" wants yaw degrees"};
        RequireObject(name).transform().SetRotation(engine::Transform::EulerToQuat({0, value.get<float>(), 0}));
    }

    // ---- conditions ----

    bool Holds(const Json& cond, Failed& failure) {
        for (auto& [key, value] : cond.items()) {
            if (!Check(key, value, failure)) return false;
        }
        return true;
    }

    static bool Fail(Failed& failure, std::string wanted, std::string got) {
        failure = {std::move(wanted), std::move(got)};
        return false;
    }

    bool Compare(Failed& failure, const std::string& what, const Json& actual, const Json& expected) {
        Json value;
        double tolerance;
        SplitTolerance(actual, expected, value, tolerance);
        if (SameValue(actual, value, tolerance)) return true;
        return Fail(failure, what + " " + Show(value), Show(actual));
    }

    bool Check(const std::string& key, const Json& value, Failed& failure) {
        engine::Scene* scene = m_engine->scene();
        if (key == "scene") return Compare(failure, "scene", scene ? Json(scene->name()) : Json(nullptr), value);
        if (key == "buildIndex") return Compare(failure, "build index", scene ? Json(scene->buildIndex()) : Json(nullptr), value);
        if (key == "timeScale") return Compare(failure, "time scale", engine::Time::timeScale(), value);
        if (key == "requestedNone") {
            int n = m_events->CountSinceMark("load");
            return n == 0 || Fail(failure, "no scene loads requested", std::to_string(n) + " requested");
        }
        if (key == "not") {
            Failed inner;
            if (!Holds(value, inner)) return true;
            return Fail(failure, "not " + Show(value), "it held");
        }
        if (key == "logged") return CheckLogged(value, failure);
        if (key == "notLogged") {
            for (auto& line : value) {
                int n = m_events->CountSinceMark("log", line);
                if (n != 0) return Fail(failure, "no log line " + Show(line), std::to_string(n));
            }
            return true;
        }
        if (key == "fov" && value.is_array()) return CheckFov(nullptr, "main camera", value, failure);
        for (auto& [name, expected] : value.items()) {
            if (!CheckEntry(key, name, expected, failure)) return false;
        }
        return true;
    }

    bool CheckLogged(const Json& value, Failed& failure) {
        if (value.is_array()) {
            for (auto& line : value) {
                if (m_events->CountSinceMark("log", line) == 0) return Fail(failure, "log line " + Show(line), "none");
            }
            return true;
        }
        for (auto& [line, count] : value.items()) {
            int n = m_events->CountSinceMark("log", line);
            if (!count.is_number_integer() || n != count.get<int>()) {
                return Fail(failure, "log line \"" + line + "\" " + Show(count) + " times", std::to_string(n));
            }
        }
        return true;
    }

    bool CheckFov(engine::GameObject* object, const std::string& label, const Json& expected, Failed& failure) {
        float degrees;
        std::string why;
        if (!FieldOfView(object, degrees, why)) return Fail(failure, "the field of view of " + label, why);
        return Compare(failure, "field of view of " + label, degrees, expected);
    }

    bool CheckEntry(const std::string& key, const std::string& name, const Json& expected, Failed& failure) {
        std::string why;
        if (key == "flags") {
            const engine::StaticInfo* info = engine::Registry::Get().FindStatic(name);
            if (!info) throw Invalid{"no flag \"" + name + "\""};
            return Compare(failure, name, info->get(), expected);
        }
        if (key == "prefs") {
            Json actual = engine::Prefs::HasKey(name) ? Json(engine::Prefs::GetInt(name)) : Json(nullptr);
            return Compare(failure, "stored \"" + name + "\"", actual, expected);
        }
        if (key == "requested" || key == "sounds") {
            int n = m_events->CountSinceMark(key == "requested" ? "load" : "sound", name);
            return Compare(failure, (key == "requested" ? "loads of \"" : "plays of \"") + name + "\"", n, expected);
        }
        if (key == "fields") {
            auto [component, field] = RequireField(name);
            return Compare(failure, name, field->get(*component), expected);
        }
        if (key == "enabled") return Compare(failure, name + " enabled", RequireBehaviour(name).enabled(), expected);
        if (key == "vars" || key == "anim") {
            std::string objectName, variable;
            if (!SplitLastDot(name, objectName, variable)) throw Invalid{"\"" + name + "\" wants \"Object.Name\""};
            bool actual;
            bool ok = key == "vars" ? FlowchartBool(RequireObject(objectName), variable, actual, why)
                                    : AnimatorBool(RequireObject(objectName), variable, actual, why);
            if (!ok) return Fail(failure, name, why);
            return Compare(failure, name, actual, expected);
        }
        engine::GameObject* object = FindObject(name);
        if (key == "active") return Compare(failure, "\"" + name + "\" active", object ? Json(object->activeInHierarchy()) : Json("no such object"), expected);
        if (!object) return Fail(failure, "an object named \"" + name + "\"", "none");
        if (key == "near") {
            bool numbers = expected.is_array() && expected.size() == 4;
            for (size_t i = 0; numbers && i < 4; ++i) numbers = expected[i].is_number();
            if (!numbers) throw Invalid{"near \"" + name + "\" wants [x, y, z, tolerance]"};
            glm::vec3 want(expected[0].get<float>(), expected[1].get<float>(), expected[2].get<float>());
            glm::vec3 at = object->transform().position();
            if (glm::distance(at, want) <= expected[3].get<float>()) return true;
            return Fail(failure, "\"" + name + "\" within " + Show(expected[3]) + " of " + Show(Json{want.x, want.y, want.z}),
                        Show(Json{at.x, at.y, at.z}));
        }
        if (key == "state") {
            std::string state;
            if (!AnimatorState(*object, state, why)) return Fail(failure, "the state of \"" + name + "\"", why);
            return Compare(failure, "state of \"" + name + "\"", state, expected);
        }
        if (key == "text") {
            std::string text;
            if (!TextOf(*object, text, why)) return Fail(failure, "the text of \"" + name + "\"", why);
            return Compare(failure, "text of \"" + name + "\"", text, expected);
        }
        if (key == "fill") {
            float amount;
            if (!FillOf(*object, amount, why)) return Fail(failure, "the fill of \"" + name + "\"", why);
            return Compare(failure, "fill of \"" + name + "\"", amount, expected);
        }
        if (key == "fov") return CheckFov(object, "\"" + name + "\"", expected, failure);
        throw Invalid{"unknown condition \"" + key + "\""};
    }

    std::string m_file;
    const Options& m_options;
    engine::Engine* m_engine = nullptr;
    EventRecorder* m_events = nullptr;
    double m_frameTime = 1.0 / 60.0;
    size_t m_step = 0;
    std::string m_note;
};

} // namespace

int RunScenario(const std::string& file, const Options& options) {
    Runner runner(file, options);
    return runner.Run();
}

} // namespace app
