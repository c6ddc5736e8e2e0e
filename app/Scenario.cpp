// Scenario files: validated whole first, then played step by step against a real engine.
#include "app/Scenario.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "app/Events.h"
#include "app/Jitter.h"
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

// Plays JSON steps against the engine and reports how that went. Given a file, Runner validates
// the whole document, opens the saved data, builds a headless engine, sets flags, starts the scene
// and runs the steps in order, ending in exit code 0, 1 or 2. Through StepPlayer it checks and
// plays single steps on an engine it is handed and answers with text. Two tables, one of actions
// and one of conditions, tie a JSON key to its shape check and its function. Invalid and Failed
// are thrown from deep inside and become messages at the top.
constexpr double kDefaultTolerance = 1e-4;
// A scenario is a test: no wait in it is longer than an hour of game time.
constexpr double kMaxSeconds = 3600;
constexpr long kMaxFrames = 216000;  // an hour at 60 frames a second
// The grid on which a step's "screen" points are written. ToScreen scales from it to the actual
// screen; Play sets the headless screen to this same size, so there the points come through
// unchanged.
constexpr glm::vec2 kReferenceScreen{1280, 720};

// An invalid scenario (exit 2).
struct Invalid {
    std::string what;
};
// An expectation that did not hold, or a step that could not act (exit 1).
struct Failed {
    // Both read as phrases in "wanted X, got Y", so they carry no file name or step number; the
    // catcher adds those. Until also appends the time it waited to got.
    std::string wanted, got;
};

// A top-level key outside this set makes the scenario invalid, so a typing slip is reported rather
// than ignored. "note" and "description" are accepted here for the reader and have no effect on
// play.
const std::set<std::string> kTopKeys = {"scene",     "sceneFile", "buildIndex", "prefs",      "flags",
                                        "frameTime", "steps",     "note",       "description"};
std::string Show(const Json& value) { return engine::Describe(value); }

// Splits "A/B/Component.field" into the object path and the rest.
bool SplitObjectPath(const std::string& text, std::string& object, std::string& rest) {
    // Cuts at the last slash, since an object path may hold slashes itself: "A/B/Component.field"
    // gives "A/B" and "Component.field". A slash at either end would leave an empty half, and that
    // is refused.
    auto slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= text.size()) return false;
    object = text.substr(0, slash);
    rest = text.substr(slash + 1);
    return true;
}

// Cuts at the last dot, so the left half may contain dots: "Door.Left.open" gives "Door.Left" and
// "open". Text without a dot, or with an empty half such as ".open" or "Door.", returns false and
// leaves both outputs alone.
bool SplitLastDot(const std::string& text, std::string& left, std::string& right) {
    auto dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return false;
    left = text.substr(0, dot);
    right = text.substr(dot + 1);
    return true;
}

// Numbers match within an absolute tolerance whatever their JSON type, so 1 equals 1.0, and with
// 0.0001 the value 0.50005 matches 0.5. Arrays must have the same length and are compared element
// by element, nested ones too, with the same tolerance. Anything else must be equal exactly, so
// true does not match 1.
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
    // A two-element array is ambiguous, so the actual value decides. With 59.8 against [60, 0.5]
    // it is a number with a tolerance, and passes. With an actual [60, 0.5] it stays a plain
    // array, compared element by element at the default tolerance. For a vector the tolerance form
    // is [[1, 2, 3], 0.1].
    if (!expected.is_array() || expected.size() != 2 || !expected[1].is_number()) return;
    bool numberPair = actual.is_number() && expected[0].is_number();
    bool vectorPair = actual.is_array() && expected[0].is_array();
    if (numberPair || vectorPair) {
        value = expected[0];
        tolerance = expected[1].get<double>();
    }
}

// Works in one of two modes set by the constructor: with a file, Play owns the engine for the
// length of the run; with an engine passed in, PlayOne borrows it from the caller. It is a
// RefResolver so that SetField can pass the runner itself to a field's setter. The Options are
// held by reference and must outlive the runner.
class Runner : public engine::RefResolver {
public:
    Runner(std::string file, const Options& options) : m_file(std::move(file)), m_options(options) {
        // Tests that a seed was given, so seed 0 turns jitter on as well. The other constructor
        // leaves m_jitter empty, and steps played one at a time therefore land on time and on
        // target.
        if (options.jitterSeed) m_jitter.emplace(static_cast<uint32_t>(*options.jitterSeed));
    }

    // Steps one at a time against an engine someone else runs.
    Runner(engine::Engine& engine, EventRecorder& events, const Options& options, StepRules rules)
        : m_options(options), m_engine(&engine), m_events(&events), m_rules(std::move(rules)) {}

    // Checks the step against the rules and plays it; "" when it played, otherwise why not.
    std::string PlayOne(const Json& step) {
        // Counts refused commands too, so the number in a message matches the position of the
        // command in the caller's input.
        ++m_step;
        std::string where = "command " + std::to_string(m_step);
        try {
            // The shape check has to come before the rules below: once it has passed, a "tap" is
            // known to be an object with exactly one key, which is what makes reading
            // begin().key() valid.
            ValidateStep(step, m_step, "command");
            const Action& action = ActionOf(step, where);
            if (!m_rules.actions.count(action.name)) return "\"" + std::string(action.name) + "\" is not allowed here";
            if (std::string(action.name) == "tap" && !m_rules.tapTargets.count(step["tap"].begin().key()))
                return "a tap here wants \"screen\"";
            // A player taps only what the screen shows.
            if (std::string(action.name) == "tap" && step["tap"].contains("screen")) {
                glm::vec2 point = ReadVec2(step["tap"]["screen"]);
                // Checked in reference units, before any scaling, and with the edges included:
                // (0,0) and (1280,720) pass, (1281,720) does not. A point that is not two numbers
                // has already been thrown as Invalid by ReadVec2.
                if (point.x < 0 || point.y < 0 || point.x > kReferenceScreen.x || point.y > kReferenceScreen.y)
                    return "the point is off the screen (0,0 to 1280,720)";
            }
            m_note = step.value("note", "");
            RunStep(step);
        } catch (const Failed& f) {
            // Failures are returned as text instead of being thrown on, so the caller can show
            // them and go on with the next command on the same engine. What the step did before it
            // failed is not undone.
            return "wanted " + f.wanted + ", got " + f.got;
        } catch (const Invalid& e) {
            return e.what;
        } catch (const engine::Json::exception&) {
            return "\"" + engine::Shorten(m_key) + "\" holds a value of the wrong kind";
        }
        return "";
    }

    int Run() {
        Json data;
        try {
            data = engine::ReadJsonFile(m_file);
            Validate(data);
        } catch (const engine::SceneError& e) {
            // A file that cannot be read or does not validate ends here with code 2, before any
            // engine is built or saved data opened.
            return Report(2, e.what());
        } catch (const Invalid& e) {
            return Report(2, "scenario " + m_file + ": " + e.what);
        }
        // A scenario plays a fresh install unless --data names a folder to keep, as a second
        // start of the game over the same saved progress would find it.
        if (!m_options.dataDir.empty()) return Play(data, m_options.dataDir);
        std::string dataDir = MakeThrowawayFolder();
        int code = Play(data, dataDir);
        std::error_code ignored;
        // The overload taking an error_code does not throw, so a folder that cannot be deleted
        // does not change the result of the scenario.
        std::filesystem::remove_all(dataDir, ignored);
        return code;
    }

    // Null when there is no engine, when no scene is loaded, or when the scene has no such object.
    // Callers choose what that means: RequireObject throws, while OnObject and CheckActive report
    // a condition that does not hold.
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
            if (!kTopKeys.count(key)) throw Invalid{"unknown key \"" + engine::Shorten(key) + "\""};
        }
        // Equal means both keys are present or both are missing, and either case is wrong: exactly
        // one of them must say what to start.
        if (data.contains("scene") == data.contains("sceneFile")) throw Invalid{"wants \"scene\" or \"sceneFile\""};
        if (data.contains("scene") && !data["scene"].is_string()) throw Invalid{"\"scene\" wants a name"};
        if (data.contains("sceneFile") && !data["sceneFile"].is_string()) throw Invalid{"\"sceneFile\" wants a path"};
        if (data.contains("buildIndex") && !FitsInt(data["buildIndex"]))
            throw Invalid{"\"buildIndex\" wants a whole number"};
        if (data.contains("prefs")) {
            if (!data["prefs"].is_object()) throw Invalid{"\"prefs\" wants {key: whole number}"};
            for (auto& [key, value] : data["prefs"].items()) {
                if (!FitsInt(value)) {
                    throw Invalid{"prefs \"" + engine::Shorten(key) +
                                  "\" wants a whole number from -2147483648 to 2147483647, found " + Show(value)};
                }
            }
        }
        if (data.contains("flags")) {
            if (!data["flags"].is_object()) throw Invalid{"\"flags\" wants {\"Class.field\": value}"};
            for (auto& [key, value] : data["flags"].items()) {
                // Only the flag's name can be checked here. Whether the value suits it is found
                // when SetFlag calls the setter, after the engine has been built.
                if (!engine::Registry::Get().FindStatic(key))
                    throw Invalid{"flags: no flag \"" + engine::Shorten(key) + "\""};
            }
        }
        if (data.contains("frameTime")) {
            const Json& t = data["frameTime"];
            if (!t.is_number() || !(t.get<double>() > 0) || t.get<double>() > engine::Time::kMaxFrameTime) {
                throw Invalid{"\"frameTime\" wants seconds between 0 and 1/3"};
            }
        }
        if (!data.contains("steps") || !data["steps"].is_array()) throw Invalid{"wants \"steps\": [...]"};
        // Numbered from 1, as Play counts them, so a validation message and a failure during play
        // call the same step by the same number.
        for (size_t i = 0; i < data["steps"].size(); ++i) ValidateStep(data["steps"][i], i + 1);
    }

    // ---- the step and condition tables ----

    // An action: its key in a step, what its value must be (checked before anything plays),
    // and what it does. A modifier is a second key that belongs with this action alone.
    struct Action {
        const char* name;
        // A key that may stand beside this action, or null: "within" for "until", "hold" for
        // "tap", "seconds" for "axis", "arg" for "call". Whether it is required is left to
        // validate; "until" and "axis" insist on theirs, the other two fall back to a default.
        const char* modifier;
        // May be null, as for "mark", whose value is not looked at.
        void (*validate)(const Json& step, const Json& value, const std::string& where);
        void (*run)(Runner& runner, const Json& step, const Json& value);
    };
    // A condition of "expect", "until" and "not": its key, its value's shape, and the check.
    struct Condition {
        const char* name;
        void (*validate)(const std::string& key, const Json& value, const std::string& where);
        // Returns false after filling failure when the condition does not hold yet, which Until
        // may try again. Throwing is for a condition that cannot be evaluated at all, and that
        // ends the step at once.
        bool (*check)(Runner& runner, const Json& value, Failed& failure);
    };
    static const std::vector<Action>& Actions();
    static const std::vector<Condition>& Conditions();

    template <class Entry>
    static const Entry* Find(const std::vector<Entry>& table, const std::string& name) {
        for (const Entry& entry : table) {
            if (name == entry.name) return &entry;
        }
        return nullptr;
    }

    // True for a key that has meaning only beside an action: "within", "hold" and "arg". "seconds"
    // is excluded although "axis" uses it as a modifier, because it is an action in its own right
    // and ActionOf has to weigh the two.
    static bool IsModifier(const std::string& key) {
        for (const Action& action : Actions()) {
            if (action.modifier && key == action.modifier && !Find(Actions(), key)) return true;
        }
        return false;
    }

    // The step's one action; a key that is both an action and another's modifier ("seconds"
    // beside "axis") goes with the other.
    static const Action& ActionOf(const Json& step, const std::string& where) {
        const Action* found = nullptr;
        for (auto& [key, value] : step.items()) {
            if (key == "note") continue;
            if (const Action* action = Find(Actions(), key)) {
                // The keys can come in either order, so both are handled. When "axis" was seen
                // first, "seconds" is skipped here as its modifier. When "seconds" was seen first,
                // the next test lets "axis" replace it. Any other pair, such as "tap" with
                // "seconds", is refused as two actions.
                if (found && found->modifier && key == found->modifier) continue;
                if (found && !(action->modifier && found->name == std::string(action->modifier))) {
                    throw Invalid{where + ": more than one action (\"" + found->name + "\" and \"" + key +
                                  "\")"};  // both known names
                }
                found = action;
                continue;
            }
            if (!IsModifier(key)) throw Invalid{where + ": unknown step \"" + engine::Shorten(key) + "\""};
        }
        if (!found) throw Invalid{where + ": no action"};
        return *found;
    }

    static void ValidateStep(const Json& step, size_t number, const char* kind = "step") {
        std::string where = kind + (" " + std::to_string(number));
        if (!step.is_object()) throw Invalid{where + ": a step is an object, found " + Show(step)};
        const Action& action = ActionOf(step, where);
        // Refuses a modifier beside the wrong action, which would otherwise be silently ignored:
        // "press" with "hold" is answered with "hold" belonging with "tap". "seconds" is passed
        // over because IsModifier says no to it, and ActionOf has already settled that case.
        for (const Action& other : Actions()) {
            if (&other == &action || !other.modifier || !IsModifier(other.modifier) || !step.contains(other.modifier))
                continue;
            throw Invalid{where + ": \"" + other.modifier + "\" belongs with \"" + other.name + "\""};
        }
        if (action.validate) action.validate(step, step[action.name], where);
        if (step.contains("note") && !step["note"].is_string())
            throw Invalid{where + ": \"note\" wants a string, found " + Show(step["note"])};
        if (step.contains("arg") && !step["arg"].is_string())
            throw Invalid{where + ": \"arg\" wants a string, found " + Show(step["arg"])};
        if (step.contains("hold")) WantsSeconds(step["hold"], where, "hold");
    }

    static void ValidateCondition(const Json& cond, const std::string& where) {
        if (!cond.is_object()) throw Invalid{where + ": a condition is an object, found " + Show(cond)};
        // An empty condition would hold whatever the game did.
        if (cond.empty()) throw Invalid{where + ": the condition checks nothing"};
        for (auto& [key, value] : cond.items()) {
            const Condition* condition = Find(Conditions(), key);
            if (!condition) throw Invalid{where + ": unknown condition \"" + engine::Shorten(key) + "\""};
            // An empty object or list has no entries to fail, so its check would return true
            // without looking at the game.
            if (value.is_structured() && value.empty()) throw Invalid{where + ": \"" + key + "\" checks nothing"};
            if (condition->validate) condition->validate(key, value, where);
        }
    }

    static void WantsObject(const std::string& key, const Json& value, const std::string& where) {
        if (!value.is_object()) throw Invalid{where + ": \"" + key + "\" wants an object, found " + Show(value)};
    }

    static void WantsString(const Json&, const Json& value, const std::string& where, const char* action) {
        if (!value.is_string()) throw Invalid{where + ": \"" + action + "\" wants a string"};
    }

    static void WantsMap(const Json&, const Json& value, const std::string& where, const char* action) {
        if (!value.is_object()) throw Invalid{where + ": \"" + action + "\" wants an object"};
    }

    // Finite, not negative, and at most an hour: 1e20 seconds must not pass as zero frames.
    static void WantsSeconds(const Json& value, const std::string& where, const char* key) {
        bool ok = value.is_number() && value.get<double>() >= 0 && value.get<double>() <= kMaxSeconds;
        if (!ok) throw Invalid{where + ": \"" + key + "\" wants seconds from 0 to 3600, found " + Show(value)};
    }

    static void WantsFrames(const Json& value, const std::string& where) {
        // Non-negative literals are parsed as unsigned and normally settled by the first half; the
        // second serves values stored as signed. An oversized unsigned value also reaches the
        // second half, but there it is either still above the limit or has turned negative, so it
        // is refused both ways.
        bool ok = (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(kMaxFrames)) ||
                  (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= kMaxFrames);
        if (!ok)
            throw Invalid{where + ": \"frames\" wants a whole number from 0 to " + std::to_string(kMaxFrames) +
                          ", found " + Show(value)};
    }

    static bool FitsInt(const Json& value) {
        // Unsigned values are judged before any conversion to int64_t: 18446744073709551615 would
        // read as -1 there and seem to fit. A value written with a fraction, such as 3.0, is a
        // floating-point number to the JSON library and is refused.
        if (value.is_number_unsigned()) return value.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
        if (!value.is_number_integer()) return false;
        int64_t v = value.get<int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }

    // A number, or [number, tolerance].
    static void WantsNumberOrTolerance(const std::string& key, const Json& value, const std::string& where) {
        bool pair = value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
        if (!value.is_number() && !pair)
            throw Invalid{where + ": \"" + key + "\" wants a number or [number, tolerance], found " + Show(value)};
    }

    // Fits a member that takes one key and one value to the plain function pointer the action
    // table holds. The member is a template argument because such a pointer has nowhere to store
    // it. Entries are applied one after another with no frame between them; if one throws, those
    // before it stay applied.
    template <void (Runner::*Fn)(const std::string&, const Json&)>
    static void EachOf(Runner& runner, const Json&, const Json& map) {
        for (auto& [key, value] : map.items()) (runner.*Fn)(key, value);
    }

    // The same adapter for conditions. It stops at the first entry that does not hold, so failure
    // describes that entry and later ones are not evaluated.
    template <bool (Runner::*Fn)(const std::string& name, const Json& expected, Failed& failure)>
    static bool EachEntry(Runner& runner, const Json& map, Failed& failure) {
        for (auto& [name, expected] : map.items()) {
            if (!(runner.*Fn)(name, expected, failure)) return false;
        }
        return true;
    }

    static std::string MakeThrowawayFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-scenario-XXXXXX").string();
        // mkdtemp overwrites the X characters in place with a unique suffix, so it needs a
        // writable buffer ending in a zero byte.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) return (std::filesystem::temp_directory_path() / "tiptoe-scenario").string();
        return buffer.data();
    }

    int Play(const Json& data, const std::string& dataDir) {
        // Saved values are opened and filled in before the engine exists, so that whatever reads
        // them while the engine or the scene starts already finds the scenario's numbers. The
        // conversion to int is covered by the FitsInt check in Validate.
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
        // Declared after the engine it refers to, so it is destroyed before it.
        EventRecorder events(engine, m_options.trace, true);
        m_events = &events;
        m_frameTime = data.value("frameTime", 1.0 / 60.0);

        int code = 0;
        try {
            // Flags come before the scene so that objects see them while it loads. m_step is still
            // 0 in both calls, so a message about "step 0" means the setup, not the first entry of
            // "steps".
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
        } catch (const engine::Json::exception&) {
            // A value of the wrong kind that no check above caught: still an invalid scenario,
            // said in our words rather than the JSON library's.
            code = Report(2, "scenario " + m_file + ": step " + std::to_string(m_step) + ": \"" +
                                 engine::Shorten(m_key) + "\" holds a value of the wrong kind");
        }
        // FinishTrace is called on a failed run too, since it stands first in the test. A trace
        // that cannot be written turns a pass into code 1 but does not replace an earlier failure.
        if (!events.FinishTrace() && code == 0) {
            code = Report(1, "scenario " + m_file + ": the trace " + m_options.trace + " could not be written");
        }
        // Both pointers refer to locals of this function that are about to be destroyed. With
        // m_engine null, FindObject answers null instead of reaching into a dead engine.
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
        // "setFlag" steps arrive here with only their outer shape checked, so an unknown name has
        // to be caught again; for the top-level "flags" Validate has already done it.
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
            if (!m_engine->StartScene(name))
                throw Failed{"scene \"" + name + "\" to start", "it did not load (see the log)"};
            return;
        }
        // A relative scene file is found beside the scenario.
        std::filesystem::path path = data["sceneFile"].get<std::string>();
        // With the scenario at "tests/door.json", a "sceneFile" of "../scenes/hall.json" becomes
        // "tests/../scenes/hall.json", which lexically_normal shortens to "scenes/hall.json"
        // without consulting the disk.
        if (path.is_relative()) path = std::filesystem::path(m_file).parent_path() / path;
        int index = data.value("buildIndex", 0);
        try {
            m_engine->StartScene(m_engine->scenes().loader().LoadFile(path.lexically_normal().string(), index));
        } catch (const engine::SceneError& e) {
            // A scene file that will not load counts as a failed run, code 1, whereas a scenario
            // file that cannot be read is code 2.
            throw Failed{"scene file " + path.string() + " to load", e.what()};
        }
    }

    // ---- running time ----

    void RunFrames(long frames) {
        // Each frame advances by the same fixed time, whatever the clock says. That is the
        // scenario's "frameTime" when Play has set it, and 1/60 s for steps played singly. A count
        // of zero runs nothing.
        for (long i = 0; i < frames; ++i) m_engine->RunFrame(float(m_frameTime));
    }

    // Rounds to the nearest frame: at 1/60 s, 0.5 s is 30 frames, and 0.005 s is 0.3 of a frame
    // and so none. Callers that need at least one frame must see to it themselves, as Tap does.
    long FramesFor(double seconds) const { return std::lround(seconds / m_frameTime); }

    // ---- steps ----

    void RunStep(const Json& step) {
        const Action& action = ActionOf(step, "step " + std::to_string(m_step));
        // Set before the action runs so that a JSON type error thrown inside it can be reported
        // under this key. Holds narrows it further to the condition being checked.
        m_key = action.name;
        action.run(*this, step, step[action.name]);
    }

    void Until(const Json& cond, double within) {
        // Checks come before frames, so a condition that holds already costs no game time. With
        // "within" 1 at 1/60 s the limit is 60: up to 60 frames run and the condition is tested up
        // to 61 times, the last time after the final frame. "within" 0 tests once.
        long limit = std::max(0L, FramesFor(within));
        Failed failure;
        for (long frame = 0;; ++frame) {
            // Only a false result is tried again. Conditions that find their object through
            // RequireObject, such as "vars" and "fields", throw when it is missing and end the
            // wait immediately, while those behind OnObject return false and keep waiting for it
            // to appear.
            if (Holds(cond, failure)) return;
            if (frame >= limit) break;
            RunFrames(1);
        }
        // failure still holds the text of the last check, so the message shows the value at the
        // time the wait ran out.
        failure.got += " after " + std::to_string(within) + " s";
        throw failure;
    }

    engine::GameObject& RequireObject(const std::string& name) {
        engine::GameObject* object = FindObject(name);
        if (!object) throw Failed{"an object named \"" + name + "\"", "none"};
        return *object;
    }

    engine::Component& RequireComponent(engine::GameObject& object, const std::string& type) {
        // Returns the first match in the object's component order, so a second component of the
        // same type cannot be reached by a path. Components without type information are skipped,
        // which is why RequireField may use typeInfo() unchecked.
        for (auto& c : object.components()) {
            const engine::TypeInfo* info = c->typeInfo();
            if (info && info->Is(type)) return *c;
        }
        throw Failed{"a " + type + " on \"" + object.name + "\"", "none"};
    }

    // "Object/Component.field"
    std::pair<engine::Component*, const engine::FieldInfo*> RequireField(const std::string& path) {
        std::string objectName, rest, type, field;
        // A path of the wrong form makes the scenario invalid. A well-formed path to an object,
        // component or field that does not exist is a failure of the game's state instead, and
        // gives the other exit code.
        if (!SplitObjectPath(path, objectName, rest) || !SplitLastDot(rest, type, field)) {
            throw Invalid{"\"" + path + "\" wants \"Object/Component.field\""};
        }
        engine::Component& component = RequireComponent(RequireObject(objectName), type);
        const engine::FieldInfo* info = component.typeInfo()->FindField(field);
        if (!info) throw Failed{"a field \"" + field + "\" on " + type, "none"};
        return {&component, info};
    }

    // Scales each axis separately: on a 2560x1440 screen the reference point (640,360) becomes
    // (1280,720). As it only multiplies, it serves for offsets as well as points, and Press uses
    // it that way.
    glm::vec2 ToScreen(glm::vec2 reference) const { return reference * engine::Input::screenSize() / kReferenceScreen; }

    // No slack without --jitter; with it, the wait before the tap lands is played out here.
    TapSlack Slack() {
        if (!m_jitter) return {};
        TapSlack slack = m_jitter->Next();
        RunFrames(FramesFor(slack.late));
        return slack;
    }

    // Where the tap lands, aimed when it lands (an object may have moved during the slack).
    glm::vec2 TapPoint(const Json& target, const TapSlack& slack, Json& landed) {
        glm::vec2 point;
        std::string why;
        // The miss is added in reference pixels before scaling, so it covers the same share of the
        // screen at any size. This branch leaves "world" out of the recorded event, as no world
        // position is involved.
        if (target.contains("screen"))
            return ToScreen(ReadVec2(target["screen"]) + slack.offset * Jitter::kMaxReferencePixels);
        glm::vec3 world = target.contains("world")
                              ? ReadVec3(target["world"])
                              : RequireObject(target["object"].get<std::string>()).transform().position();
        // The two parts of the offset go to x and z and the height is kept. The shifted position
        // is the one recorded, so the trace shows where the tap went and not where it was aimed.
        world += glm::vec3(slack.offset.x, 0, slack.offset.y) * Jitter::kMaxWorld;
        landed["world"] = {world.x, world.y, world.z};
        if (!ScreenPointOfWorld(world, point, why)) throw Failed{"a screen point for the tap", why};
        return point;
    }

    void TapStep(const Json& target, double hold) {
        // The slack must be taken first: it plays out the wait, and TapPoint then looks up the
        // object's position as it is after those frames.
        TapSlack slack = Slack();
        Json landed = {{"step", m_step}, {"late", slack.late}};
        glm::vec2 point = TapPoint(target, slack, landed);
        landed["at"] = {point.x, point.y};
        // Recorded before the tap is injected, because Tap may run frames for the hold and events
        // caused in them should follow the tap in the trace.
        m_events->Record("tap", std::move(landed));
        Tap(point, hold);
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
        // A hold too short to round to a frame still gets one: 0.005 s rounds to 0 and is raised
        // to 1. No frame runs after the release, so a scenario must let time pass before it
        // expects the effect.
        if (hold > 0) RunFrames(std::max(1L, FramesFor(hold)));
        engine::Input::InjectPointer(point, false);
    }

    void Press(const std::string& name) {
        TapSlack slack = Slack();
        glm::vec2 point;
        std::string why;
        // Looked up after the slack for the same reason as in TapStep. A button that cannot be
        // pressed is a failure with the reason given, so the step does not pass by tapping empty
        // screen.
        if (!ButtonCentre(RequireObject(name), point, why)) throw Failed{"a button \"" + name + "\" to press", why};
        point += ToScreen(slack.offset * Jitter::kMaxReferencePixels);
        m_events->Record("tap", {{"step", m_step}, {"late", slack.late}, {"at", {point.x, point.y}}, {"press", name}});
        Tap(point, 0);
    }

    // Queues down and up together and runs no frame itself; the game reacts in the frames that
    // later steps run.
    void Key(const std::string& name) {
        engine::Input::InjectKey(name, true);
        engine::Input::InjectKey(name, false);
    }

    void Axis(const Json& axes, double seconds) {
        for (auto& [name, value] : axes.items()) {
            // Values are checked here, as they are applied, because the table's check looks only
            // at the outer object and "seconds".
            if (!value.is_number()) throw Invalid{"axis \"" + name + "\" wants a number"};
            engine::Input::SetAxis(name, value.get<float>());
        }
        RunFrames(FramesFor(seconds));
        // Returns the named axes to rest, so that input held for this step does not carry over
        // into the next ones.
        for (auto& [name, value] : axes.items()) engine::Input::SetAxis(name, 0);
    }

    void Gesture(const Json& gesture) {
        // The table's check has made sure there is exactly one key and that it is one of four
        // names. That is why begin() is valid and why the last branch can treat anything other
        // than "twist" as a pinch.
        auto it = gesture.begin();
        const std::string& kind = it.key();
        const Json& value = it.value();
        engine::GestureEvent event{};
        if (kind == "drag" || kind == "swipe") {
            event.kind = kind == "drag" ? engine::GestureEvent::Kind::Drag : engine::GestureEvent::Kind::Swipe;
            event.delta = ReadVec2(value);
        } else {
            if (!value.is_number()) throw Invalid{"\"" + kind + "\" wants a number"};
            // A twist is stored in degrees and a pinch in pixels, so the kind also decides which
            // field of the event receives the number.
            event.kind = kind == "twist" ? engine::GestureEvent::Kind::Twist : engine::GestureEvent::Kind::Pinch;
            (kind == "twist" ? event.degrees : event.pixels) = value.get<float>();
        }
        engine::Input::InjectGesture(event);
    }

    void Call(const std::string& path, const std::string& argument) {
        std::string objectName, operation;
        // Only the object is split off; the "Component.Operation" part is handed on in one piece.
        // The dot is required here so that a missing operation name is called a badly written step
        // and not a failed call.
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
        // A variable is separated from its object by a dot, not a slash as fields are. Slashes may
        // still appear in the object part: "Room/Door.open" means the variable "open" on
        // "Room/Door".
        if (!SplitLastDot(path, objectName, variable)) throw Invalid{"\"" + path + "\" wants \"Object.Variable\""};
        if (!value.is_boolean()) throw Invalid{"setVar \"" + path + "\" wants true or false"};
        if (!SetFlowchartBool(RequireObject(objectName), variable, value.get<bool>(), why))
            throw Failed{"variable " + path + " to set", why};
    }

    void SetField(const std::string& path, const Json& value) {
        auto [component, field] = RequireField(path);
        try {
            // Passes the runner itself as the resolver, so that a value naming an object can be
            // looked up in the scene now playing.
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
        // Only a Behaviour has an enabled state. Another kind of component is found by its type
        // and then refused here with a message of its own.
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
        // Sets the whole rotation instead of adding to it: a turn of 90 leaves the object at yaw
        // 90 whatever it was before, with the other two angles at 0.
        RequireObject(name).transform().SetRotation(engine::Transform::EulerToQuat({0, value.get<float>(), 0}));
    }

    // ---- conditions ----

    bool Holds(const Json& cond, Failed& failure) {
        // All entries must hold at the same moment. The first one that does not ends the loop, and
        // failure then describes that one.
        for (auto& [key, value] : cond.items()) {
            const Condition* condition = Find(Conditions(), key);
            if (!condition) throw Invalid{"unknown condition \"" + key + "\""};
            m_key = key;
            if (!condition->check(*this, value, failure)) return false;
        }
        return true;
    }

    // Its result is false in every case, so a check can fill in the message and return in one
    // statement.
    static bool Fail(Failed& failure, std::string wanted, std::string got) {
        failure = {std::move(wanted), std::move(got)};
        return false;
    }

    // The common end of the checks that compare a value, and the place where the tolerance form is
    // understood. An actual fov of 59.8 against [60, 0.5] passes; at 58 it fails, and the message
    // shows the wanted 60 without its tolerance, then 58.
    bool Compare(Failed& failure, const std::string& what, const Json& actual, const Json& expected) {
        Json value;
        double tolerance;
        SplitTolerance(actual, expected, value, tolerance);
        if (SameValue(actual, value, tolerance)) return true;
        return Fail(failure, what + " " + Show(value), Show(actual));
    }

    // The list form asks that each line was logged at least once since the mark. The object form
    // asks for an exact count, so {"door opened": 2} fails on 3 as well as on 1, and a count of 0
    // asks for absence.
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

    // A null object stands for the main camera. A field of view that cannot be read counts as not
    // holding, so "until" can wait for it.
    bool CheckFov(engine::GameObject* object, const std::string& label, const Json& expected, Failed& failure) {
        float degrees;
        std::string why;
        if (!FieldOfView(object, degrees, why)) return Fail(failure, "the field of view of " + label, why);
        return Compare(failure, "field of view of " + label, degrees, expected);
    }

    bool CheckNotLogged(const Json& value, Failed& failure) {
        for (auto& line : value) {
            int n = m_events->CountSinceMark("log", line);
            if (n != 0) return Fail(failure, "no log line " + Show(line), std::to_string(n));
        }
        return true;
    }

    bool CheckNot(const Json& value, Failed& failure) {
        // The inner reason is dropped, since an inner failure is what is wanted here. With several
        // entries this denies the whole group: if the scene is "A" and the time scale is 1, then
        // not {"scene": "A", "timeScale": 0} holds, because one entry fails.
        Failed inner;
        if (!Holds(value, inner)) return true;
        return Fail(failure, "not " + Show(value), "it held");
    }

    bool CheckFlag(const std::string& name, const Json& expected, Failed& failure) {
        const engine::StaticInfo* info = engine::Registry::Get().FindStatic(name);
        if (!info) throw Invalid{"no flag \"" + name + "\""};
        return Compare(failure, name, info->get(), expected);
    }

    bool CheckPref(const std::string& name, const Json& expected, Failed& failure) {
        // A key that was never stored reads as null and so differs from a stored 0. A scenario can
        // expect null to say that nothing has been saved.
        Json actual = engine::Prefs::HasKey(name) ? Json(engine::Prefs::GetInt(name)) : Json(nullptr);
        return Compare(failure, "stored \"" + name + "\"", actual, expected);
    }

    bool CheckRequested(const std::string& name, const Json& expected, Failed& failure) {
        return Compare(failure, "loads of \"" + name + "\"", m_events->CountSinceMark("load", name), expected);
    }

    bool CheckSound(const std::string& name, const Json& expected, Failed& failure) {
        return Compare(failure, "plays of \"" + name + "\"", m_events->CountSinceMark("sound", name), expected);
    }

    bool CheckField(const std::string& name, const Json& expected, Failed& failure) {
        auto [component, field] = RequireField(name);
        return Compare(failure, name, field->get(*component), expected);
    }

    bool CheckEnabled(const std::string& name, const Json& expected, Failed& failure) {
        return Compare(failure, name + " enabled", RequireBehaviour(name).enabled(), expected);
    }

    // "Object.Name": a flowchart variable or an animator parameter.
    bool CheckBool(const std::string& name, const Json& expected, Failed& failure, bool animator) {
        std::string objectName, variable, why;
        if (!SplitLastDot(name, objectName, variable)) throw Invalid{"\"" + name + "\" wants \"Object.Name\""};
        bool actual;
        // actual is set only when the lookup succeeds, so ok must be tested before it is compared.
        bool ok = animator ? AnimatorBool(RequireObject(objectName), variable, actual, why)
                           : FlowchartBool(RequireObject(objectName), variable, actual, why);
        if (!ok) return Fail(failure, name, why);
        return Compare(failure, name, actual, expected);
    }
    bool CheckVar(const std::string& name, const Json& expected, Failed& failure) {
        return CheckBool(name, expected, failure, false);
    }
    bool CheckAnim(const std::string& name, const Json& expected, Failed& failure) {
        return CheckBool(name, expected, failure, true);
    }

    bool CheckActive(const std::string& name, const Json& expected, Failed& failure) {
        engine::GameObject* object = FindObject(name);
        return Compare(failure, "\"" + name + "\" active",
                       object ? Json(object->activeInHierarchy()) : Json("no such object"), expected);
    }

    // The conditions on one object by name fail alike when it is missing.
    template <bool (Runner::*Fn)(engine::GameObject& object, const std::string& name, const Json& expected,
                                 Failed& failure)>
    bool OnObject(const std::string& name, const Json& expected, Failed& failure) {
        // Reports the missing object as a condition that does not hold instead of throwing, so
        // "until" can wait for an object created later.
        engine::GameObject* object = FindObject(name);
        if (!object) return Fail(failure, "an object named \"" + name + "\"", "none");
        return (this->*Fn)(*object, name, expected, failure);
    }

    bool CheckNear(engine::GameObject& object, const std::string& name, const Json& expected, Failed& failure) {
        bool numbers = expected.is_array() && expected.size() == 4;
        // The flag is part of the loop condition, so nothing is indexed when the shape is wrong
        // and the loop ends at the first entry that is not a number.
        for (size_t i = 0; numbers && i < 4; ++i) numbers = expected[i].is_number();
        if (!numbers) throw Invalid{"near \"" + name + "\" wants [x, y, z, tolerance]"};
        glm::vec3 want(expected[0].get<float>(), expected[1].get<float>(), expected[2].get<float>());
        glm::vec3 at = object.transform().position();
        // A straight-line distance, with the limit included. With [1, 0, 2, 0.5], an object at
        // (1.3, 0, 2) is 0.3 away and passes; one at (1, 1, 2) is 1 away and fails.
        if (glm::distance(at, want) <= expected[3].get<float>()) return true;
        return Fail(failure,
                    "\"" + name + "\" within " + Show(expected[3]) + " of " + Show(Json{want.x, want.y, want.z}),
                    Show(Json{at.x, at.y, at.z}));
    }

    bool CheckState(engine::GameObject& object, const std::string& name, const Json& expected, Failed& failure) {
        std::string state, why;
        if (!AnimatorState(object, state, why)) return Fail(failure, "the state of \"" + name + "\"", why);
        return Compare(failure, "state of \"" + name + "\"", state, expected);
    }

    bool CheckText(engine::GameObject& object, const std::string& name, const Json& expected, Failed& failure) {
        std::string text, why;
        if (!TextOf(object, text, why)) return Fail(failure, "the text of \"" + name + "\"", why);
        return Compare(failure, "text of \"" + name + "\"", text, expected);
    }

    bool CheckFill(engine::GameObject& object, const std::string& name, const Json& expected, Failed& failure) {
        float amount;
        std::string why;
        if (!FillOf(object, amount, why)) return Fail(failure, "the fill of \"" + name + "\"", why);
        return Compare(failure, "fill of \"" + name + "\"", amount, expected);
    }

    bool CheckObjectFov(engine::GameObject& object, const std::string& name, const Json& expected, Failed& failure) {
        return CheckFov(&object, "\"" + name + "\"", expected, failure);
    }

    // Also the base for a relative "sceneFile". Empty when steps are played one at a time, as
    // there is no file then.
    std::string m_file;
    const Options& m_options;
    // Not owned. It points at Play's local engine while a scenario runs, or at the caller's engine
    // for the whole life of the runner.
    engine::Engine* m_engine = nullptr;
    EventRecorder* m_events = nullptr;
    // Game seconds in one frame, and the divisor in FramesFor, so it must stay above zero;
    // Validate sees to that for a scenario's own value.
    double m_frameTime = 1.0 / 60.0;
    // The step being played, from 1; 0 while flags and scene are being set up. In single-step use
    // it counts the commands received.
    size_t m_step = 0;
    std::string m_note;
    std::string m_key;  // the step's action or condition being played, for messages
    std::optional<Jitter> m_jitter;
    // Consulted by PlayOne alone. A scenario file may use the full table of actions.
    StepRules m_rules;
};

// To add an action, add a row: ActionOf, the validation and the dispatch in RunStep all read this
// table. The first function runs before the action does, for a file before the first step of all,
// so it can judge only the JSON; anything that depends on the scene belongs in the second.
const std::vector<Runner::Action>& Runner::Actions() {
    // A local static is built once, on first use, and stays put, so ActionOf may hand out
    // references into it. The lambdas capture nothing, which is what lets them convert to plain
    // function pointers.
    static const std::vector<Action> table = {
        {"frames", nullptr, [](const Json&, const Json& value, const std::string& where) { WantsFrames(value, where); },
         [](Runner& r, const Json&, const Json& value) { r.RunFrames(value.get<long>()); }},
        {"seconds", nullptr,
         [](const Json&, const Json& value, const std::string& where) { WantsSeconds(value, where, "seconds"); },
         [](Runner& r, const Json&, const Json& value) { r.RunFrames(r.FramesFor(value.get<double>())); }},
        {"until", "within",
         [](const Json& step, const Json& value, const std::string& where) {
             ValidateCondition(value, where);
             if (!step.contains("within") || !step["within"].is_number())
                 throw Invalid{where + ": \"until\" needs \"within\" seconds"};
             WantsSeconds(step["within"], where, "within");
         },
         [](Runner& r, const Json& step, const Json& value) { r.Until(value, step["within"].get<double>()); }},
        {"tap", "hold",
         [](const Json&, const Json& value, const std::string& where) {
             if (!value.is_object()) throw Invalid{where + ": \"tap\" wants {object|world|screen}"};
             int targets = int(value.contains("object")) + int(value.contains("world")) + int(value.contains("screen"));
             // Two tests, because targets counts only the known keys: {"object": "A", "depth": 1}
             // has one target but two keys, and the size catches it.
             if (targets != 1 || value.size() != 1)
                 throw Invalid{where + ": \"tap\" wants one of object, world, screen"};
         },
         [](Runner& r, const Json& step, const Json& value) { r.TapStep(value, step.value("hold", 0.0)); }},
        {"press", nullptr,
         [](const Json& step, const Json& value, const std::string& where) {
             WantsString(step, value, where, "press");
         },
         [](Runner& r, const Json&, const Json& value) { r.Press(value.get<std::string>()); }},
        {"key", nullptr,
         [](const Json& step, const Json& value, const std::string& where) { WantsString(step, value, where, "key"); },
         [](Runner& r, const Json&, const Json& value) { r.Key(value.get<std::string>()); }},
        {"axis", "seconds",
         [](const Json& step, const Json& value, const std::string& where) {
             // Here "seconds" is required, since without a duration the axis would be set and
             // cleared with no frame to see it.
             if (!value.is_object() || !step.contains("seconds"))
                 throw Invalid{where + ": \"axis\" wants {name: value} and \"seconds\""};
             WantsSeconds(step["seconds"], where, "seconds");
         },
         [](Runner& r, const Json& step, const Json& value) { r.Axis(value, step["seconds"].get<double>()); }},
        {"gesture", nullptr,
         [](const Json&, const Json& value, const std::string& where) {
             static const std::set<std::string> kinds = {"drag", "swipe", "twist", "pinch"};
             // The size is tested before begin() is read, as an empty object has no first key.
             if (!value.is_object() || value.size() != 1 || !kinds.count(value.begin().key())) {
                 throw Invalid{where + ": \"gesture\" wants one of drag, swipe, twist, pinch"};
             }
         },
         [](Runner& r, const Json&, const Json& value) { r.Gesture(value); }},
        {"call", "arg",
         [](const Json& step, const Json& value, const std::string& where) { WantsString(step, value, where, "call"); },
         [](Runner& r, const Json& step, const Json& value) {
             r.Call(value.get<std::string>(), step.value("arg", ""));
         }},
        {"setVar", nullptr,
         [](const Json& step, const Json& value, const std::string& where) { WantsMap(step, value, where, "setVar"); },
         EachOf<&Runner::SetVar>},
        {"setFlag", nullptr,
         [](const Json& step, const Json& value, const std::string& where) { WantsMap(step, value, where, "setFlag"); },
         EachOf<&Runner::SetFlag>},
        {"setField", nullptr,
         [](const Json& step, const Json& value, const std::string& where) {
             WantsMap(step, value, where, "setField");
         },
         EachOf<&Runner::SetField>},
        {"setActive", nullptr,
         [](const Json& step, const Json& value, const std::string& where) {
             WantsMap(step, value, where, "setActive");
         },
         EachOf<&Runner::SetActive>},
        {"setEnabled", nullptr,
         [](const Json& step, const Json& value, const std::string& where) {
             WantsMap(step, value, where, "setEnabled");
         },
         EachOf<&Runner::SetEnabled>},
        {"move", nullptr,
         [](const Json& step, const Json& value, const std::string& where) { WantsMap(step, value, where, "move"); },
         EachOf<&Runner::Move>},
        {"turn", nullptr,
         [](const Json& step, const Json& value, const std::string& where) { WantsMap(step, value, where, "turn"); },
         EachOf<&Runner::Turn>},
        {"mark", nullptr, nullptr, [](Runner& r, const Json&, const Json&) { r.m_events->Mark(); }},
        {"expect", nullptr,
         [](const Json&, const Json& value, const std::string& where) { ValidateCondition(value, where); },
         [](Runner& r, const Json&, const Json& value) {
             Failed failure;
             // Tests once, at the current frame, and runs no time. This is the difference from
             // "until", which keeps testing while frames pass.
             if (!r.Holds(value, failure)) throw failure;
         }},
    };
    return table;
}

// To add a condition, add a row: "expect", "until" and "not" find it here. Checks are called again
// for each frame that "until" waits, so they should only read the game and leave it as it was.
const std::vector<Runner::Condition>& Runner::Conditions() {
    static const std::vector<Condition> table = {
        {"scene",
         [](const std::string&, const Json& value, const std::string& where) {
             if (!value.is_string()) throw Invalid{where + ": \"scene\" wants a name"};
         },
         [](Runner& r, const Json& value, Failed& failure) {
             engine::Scene* scene = r.m_engine->scene();
             // Without a scene the actual value is null, which matches no name, so the condition
             // simply does not hold.
             return r.Compare(failure, "scene", scene ? Json(scene->name()) : Json(nullptr), value);
         }},
        {"buildIndex", WantsNumberOrTolerance,
         [](Runner& r, const Json& value, Failed& failure) {
             engine::Scene* scene = r.m_engine->scene();
             return r.Compare(failure, "build index", scene ? Json(scene->buildIndex()) : Json(nullptr), value);
         }},
        {"flags", WantsObject, EachEntry<&Runner::CheckFlag>},
        {"vars", WantsObject, EachEntry<&Runner::CheckVar>},
        {"active", WantsObject, EachEntry<&Runner::CheckActive>},
        {"enabled", WantsObject, EachEntry<&Runner::CheckEnabled>},
        {"fields", WantsObject, EachEntry<&Runner::CheckField>},
        {"prefs", WantsObject, EachEntry<&Runner::CheckPref>},
        {"timeScale", WantsNumberOrTolerance,
         [](Runner& r, const Json& value, Failed& failure) {
             return r.Compare(failure, "time scale", engine::Time::timeScale(), value);
         }},
        {"near", WantsObject, EachEntry<&Runner::OnObject<&Runner::CheckNear>>},
        {"anim", WantsObject, EachEntry<&Runner::CheckAnim>},
        {"state", WantsObject, EachEntry<&Runner::OnObject<&Runner::CheckState>>},
        {"text", WantsObject, EachEntry<&Runner::OnObject<&Runner::CheckText>>},
        {"fill", WantsObject, EachEntry<&Runner::OnObject<&Runner::CheckFill>>},
        // [degrees, tolerance] for the main camera, or {object: degrees}.
        {"fov",
         [](const std::string& key, const Json& value, const std::string& where) {
             if (!value.is_object()) WantsNumberOrTolerance(key, value, where);
             // The shared check above lets a bare number through, and this refuses it: for the
             // main camera a tolerance has to be given. In the object form the values go to
             // Compare, which takes either a number or a pair.
             if (value.is_number())
                 throw Invalid{where + ": \"fov\" wants [degrees, tolerance] or {object: degrees}, found " +
                               Show(value)};
         },
         [](Runner& r, const Json& value, Failed& failure) {
             // Validation leaves two shapes, so an array means the main camera and anything else
             // is a map from object names to degrees.
             if (value.is_array()) return r.CheckFov(nullptr, "main camera", value, failure);
             return EachEntry<&Runner::OnObject<&Runner::CheckObjectFov>>(r, value, failure);
         }},
        {"logged",
         [](const std::string&, const Json& value, const std::string& where) {
             if (!value.is_array() && !value.is_object())
                 throw Invalid{where + ": \"logged\" wants {line: count} or [lines]"};
         },
         [](Runner& r, const Json& value, Failed& failure) { return r.CheckLogged(value, failure); }},
        {"notLogged",
         [](const std::string&, const Json& value, const std::string& where) {
             if (!value.is_array()) throw Invalid{where + ": \"notLogged\" wants a list of lines"};
         },
         [](Runner& r, const Json& value, Failed& failure) { return r.CheckNotLogged(value, failure); }},
        {"requested", WantsObject, EachEntry<&Runner::CheckRequested>},
        {"requestedNone", nullptr,
         [](Runner& r, const Json&, Failed& failure) {
             // The value is not read; naming the condition is enough. Loads of any scene since the
             // mark count, unlike "requested", which counts by name.
             int n = r.m_events->CountSinceMark("load");
             return n == 0 || Fail(failure, "no scene loads requested", std::to_string(n) + " requested");
         }},
        {"sounds", WantsObject, EachEntry<&Runner::CheckSound>},
        {"not",
         [](const std::string&, const Json& value, const std::string& where) {
             // Checks the inner condition by the same rules, to any depth, and adds to the
             // position text so that a message shows the fault lies inside the "not".
             ValidateCondition(value, where + " (not)");
         },
         [](Runner& r, const Json& value, Failed& failure) { return r.CheckNot(value, failure); }},
    };
    return table;
}

}  // namespace

// Returns 0 when the steps all passed, 1 when an expectation or a step failed, the scene did not
// start or the trace could not be written, and 2 when the scenario itself is invalid.
int RunScenario(const std::string& file, const Options& options) {
    Runner runner(file, options);
    return runner.Run();
}

// Runner is local to this source file and cannot be named in a header, so it is wrapped in a type
// that the header only needs to declare.
struct StepPlayer::Impl {
    Runner runner;
};

// The engine, the recorder and the options are kept by address, not copied, so they must outlive
// the player. The rules are moved in and belong to it.
StepPlayer::StepPlayer(engine::Engine& engine, EventRecorder& events, const Options& options, StepRules rules)
    : m_impl(new Impl{Runner(engine, events, options, std::move(rules))}) {}

// Impl is defined only above, so the destructor is defaulted here, where the type is complete, and
// not at its declaration.
StepPlayer::~StepPlayer() = default;

// Returns "" when the step played and the reason otherwise. Calls share one runner, so the command
// count and the state of the engine carry over from step to step.
std::string StepPlayer::Play(const engine::Json& step) { return m_impl->runner.PlayOne(step); }

}  // namespace app
