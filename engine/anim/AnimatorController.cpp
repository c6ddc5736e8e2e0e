// Reading controllers from the asset folder, and settling a state from parameter values.
#include "engine/anim/AnimatorController.h"

#include <filesystem>
#include <map>

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace {

// A controller name is a plain file name: it never leaves the animators folder.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    if (name.find_first_of("/\\:") != std::string_view::npos) return false;
    if (name.find("..") != std::string_view::npos) return false;
    // The first test refused the empty name, so front() has a character to read. A dot inside a
    // name is fine: "a.b" passes, ".a" does not.
    return name.front() != '.';
}

// Does not return, so code after a check can rely on what was checked. The text starts with the
// file, as the reader's own messages do.
[[noreturn]] void Fail(const std::string& file, const std::string& what) { throw ConfigFault(file + ": " + what); }

// A file the reader refuses (not a regular file, too large, too deep, not JSON) is a
// configuration fault like any other bad controller; the message names the file.
template <typename Read>
Json ReadJson(Read read) {
    try {
        return read();
    } catch (const SceneError& e) {
        throw ConfigFault(e.what());
    }
}

}  // namespace

// Checks the name, then the cache, and reads the file only on a miss. A failed load throws before
// anything is stored, so the next call for that name tries again; a successful one is kept, and
// later edits to the file go unnoticed while the program runs.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
    if (!IsPlainName(name)) {
        throw ConfigFault("animator controller \"" + std::string(name) + "\" is not a plain controller name");
    }
    const Engine* engine = Engine::CurrentOrNull();
    // Without a current engine the folder comes from the TIPTOE_ASSET_DIR macro, so a controller
    // can be loaded before or without one.
    const std::string dir = engine ? engine->assetDir() : std::string(TIPTOE_ASSET_DIR);
    const std::string file = dir + "/animators/" + std::string(name) + ".json";

    // Keyed by the whole path, not the name, so two asset folders with a controller of the same
    // name keep separate entries.
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;

    // With an error_code, exists() returns false instead of throwing when the check itself fails,
    // so such a path is reported as not found.
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored))
        throw ConfigFault("animator controller \"" + std::string(name) + "\" not found (" + file + ")");
    auto controller = FromJson(ReadJson([&] { return ReadJsonFile(file); }), file);
    cache.emplace(file, controller);
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& file) {
    return FromJson(ReadJson([&] { return ParseJsonText(text, file); }), file);
}

// Order matters here: parameters and states are read first because transitions and poses refer to
// them by name and are stored as indices into them. The first fault throws, so a half-filled
// controller is not returned.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& file) {
    if (!j.is_object()) Fail(file, "not a JSON object");
    auto c = std::make_shared<AnimatorController>();
    c->m_file = file;

    const Json& params = j.value("parameters", Json::object());
    if (!params.is_object()) Fail(file, "\"parameters\": wanted an object of bools, found " + Describe(params));
    for (auto& [key, value] : params.items()) {
        if (!value.is_boolean())
            Fail(file, "parameter \"" + key + "\": wanted true or false, found " + Describe(value));
        // Both lists grow together: index i is the same parameter in m_parameters and m_defaults.
        c->m_parameters.push_back(key);
        c->m_defaults.push_back(value.get<bool>());
    }

    const Json& states = j.value("states", Json::array());
    // A missing list arrives as an empty array and fails here too. At least one state must exist,
    // since the first is the default.
    if (!states.is_array() || states.empty()) Fail(file, "\"states\": wanted a list of state names");
    for (auto& s : states) {
        if (!s.is_string()) Fail(file, "\"states\": wanted a name, found " + Describe(s));
        // StateIndex sees just the states read so far, so for "A", "B", "A" the third entry finds
        // index 0 and is refused. Unique names keep a name and its index interchangeable.
        if (c->StateIndex(s.get<std::string>()) >= 0)
            Fail(file, "state \"" + s.get<std::string>() + "\" is listed twice");
        c->m_states.push_back(s.get<std::string>());
    }

    const Json& transitions = j.value("transitions", Json::array());
    if (!transitions.is_array()) Fail(file, "\"transitions\": wanted a list");
    for (size_t i = 0; i < transitions.size(); ++i) {
        const Json& t = transitions[i];
        const std::string where = "transition " + std::to_string(i);
        if (!t.is_object()) Fail(file, where + ": wanted an object, found " + Describe(t));
        Transition tr;
        // A missing "from" means any state and leaves tr.from at -1.
        const std::string from = t.value("from", "*");
        if (from != "*") {
            tr.from = c->StateIndex(from);
            if (tr.from < 0) Fail(file, where + ": no state \"" + from + "\"");
        }
        const Json& to = t.value("to", Json());
        // A missing "to" is a null Json and stops at the is_string test, before get<std::string>()
        // could throw on it. The same condition stores the index in tr.to.
        if (!to.is_string() || (tr.to = c->StateIndex(to.get<std::string>())) < 0) {
            Fail(file, where + ": \"to\" names no state, found " + Describe(to));
        }
        const Json& when = t.value("when", Json::object());
        if (!when.is_object()) Fail(file, where + ": \"when\": wanted an object, found " + Describe(when));
        for (auto& [key, value] : when.items()) {
            const int p = c->ParameterIndex(key);
            if (p < 0) Fail(file, where + ": no parameter \"" + key + "\"");
            if (!value.is_boolean())
                Fail(file, where + ": \"" + key + "\": wanted true or false, found " + Describe(value));
            tr.when.emplace_back(p, value.get<bool>());
        }
        c->m_transitions.push_back(std::move(tr));
    }

    // Sized once the state list is complete, so each state has a pose and the writes below stay in
    // range.
    c->m_poses.assign(c->m_states.size(), Pose::Rest);
    const Json& poses = j.value("poses", Json::object());
    if (!poses.is_object()) Fail(file, "\"poses\": wanted an object of state: pose, found " + Describe(poses));
    for (auto& [state, pose] : poses.items()) {
        const int s = c->StateIndex(state);
        if (s < 0) Fail(file, "\"poses\": no state \"" + state + "\"");
        const std::string name = pose.is_string() ? pose.get<std::string>() : "";
        if (name == "stride") {
            c->m_poses[static_cast<size_t>(s)] = Pose::Stride;
        } else if (name == "work") {
            c->m_poses[static_cast<size_t>(s)] = Pose::Work;
        } else if (name != "rest") {
            Fail(file, "\"poses\": \"" + state + "\": wanted stride, work or rest, found " + Describe(pose));
        }
    }
    return c;
}

// An index outside the table, such as the -1 StateIndex gives for an unknown name, reads as Rest.
Pose AnimatorController::PoseOf(int state) const {
    return state >= 0 && static_cast<size_t>(state) < m_poses.size() ? m_poses[static_cast<size_t>(state)] : Pose::Rest;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i] == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// Each step takes the first transition that holds and starts the search again from the new state.
// With the header's example, Still (0) and only Moving true: "Busy" fails, "Going" holds, so the
// state becomes 1; the next step picks "Going" again and 1 is returned. values is indexed
// unchecked, so it needs an entry for each parameter, in the order of parameters().
int AnimatorController::Settle(int state, const std::vector<bool>& values) const {
    // A controller whose transitions chase each other in a ring stops after a lap.
    const size_t maxSteps = m_states.size() + 1;
    for (size_t step = 0; step < maxSteps; ++step) {
        int next = state;
        for (const Transition& t : m_transitions) {
            if (t.from >= 0 && t.from != state) continue;
            bool holds = true;
            // An empty "when" leaves holds true, which makes the transition unconditional.
            for (auto [p, wanted] : t.when) holds = holds && values[static_cast<size_t>(p)] == wanted;
            if (!holds) continue;
            next = t.to;
            break;
        }
        // Reached both when no transition holds and when the first that holds leads back to the
        // current state; either way the state has settled.
        if (next == state) return state;
        state = next;
    }
    // The steps ran out in a ring. With two states that lead to each other unconditionally there
    // are three steps, 0 to 1 to 0 to 1, so starting from 0 returns 1.
    return state;
}

}  // namespace engine
