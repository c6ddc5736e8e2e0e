// Animator controllers: the bool parameters, states and transitions of one state machine, read
// once from assets/animators/<name>.json and shared by every Animator that names it.
//
//   {
//     "parameters": {"Moving": false, "Busy": false},          bools and their defaults
//     "states": ["Still", "Going", "Busy"],                    the first is the default
//     "transitions": [
//       {"from": "*", "to": "Busy", "when": {"Busy": true}},
//       {"from": "*", "to": "Going", "when": {"Moving": true}},
//       {"from": "*", "to": "Still"}
//     ],
//     "poses": {"Going": "stride", "Busy": "work"}            optional
//   }
//
// "from" is a state or "*" (any state); "when" lists the values the parameters must have (none:
// always). Transitions are tried in file order and the first that holds is taken; one that
// leads to the current state keeps it and ends the search, so a list of "*" transitions reads
// as a priority list.
//
// "poses" says how a figure drawn for the animator's object moves in a state: "stride" (a bob
// and swinging arms), "work" (both arms at a task) or "rest" (breathing), the pose of any state
// the table leaves out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

enum class Pose { Rest, Stride, Work };

class AnimatorController {
public:
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<std::pair<int, bool>> when;  // parameter index, wanted value
    };

    // The controller of that name from the asset folder, loaded on first use. Throws
    // ConfigFault for a name that is not a plain file name, a missing file or bad content.
    static std::shared_ptr<const AnimatorController> Load(std::string_view name);
    // Parses a controller; file names the source in messages.
    static std::shared_ptr<const AnimatorController> Parse(const std::string& text, const std::string& file);

    const std::string& file() const { return m_file; }
    const std::vector<std::string>& parameters() const { return m_parameters; }
    const std::vector<bool>& defaults() const { return m_defaults; }
    const std::vector<std::string>& states() const { return m_states; }
    const std::vector<Transition>& transitions() const { return m_transitions; }
    Pose PoseOf(int state) const;

    // -1 when there is none of that name.
    int ParameterIndex(std::string_view name) const;
    int StateIndex(std::string_view name) const;

    // The state the parameters lead to from state, following transitions until they settle.
    int Settle(int state, const std::vector<bool>& values) const;

private:
    static std::shared_ptr<const AnimatorController> FromJson(const Json& j, const std::string& file);

    std::string m_file;
    std::vector<std::string> m_parameters;
    std::vector<bool> m_defaults;
    std::vector<std::string> m_states;
    std::vector<Transition> m_transitions;
    std::vector<Pose> m_poses;  // by state
};

}  // namespace engine
