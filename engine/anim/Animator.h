// Animation: state machines driven by bool parameters. An Animator names its controller
// (assets/animators/<controller>.json, format in AnimatorController.h); game code sets
// parameters, and in the frame's animator step (7) the AnimationSystem follows the controller's
// transitions until they settle, so a state follows its parameters within the frame. Time
// scale 0 freezes every state. The renderer animates figures by pose and stateTime.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Subsystem.h"

namespace engine {

class AnimationSystem;

class Animator : public Behaviour {
public:
    Animator() = default;
    ~Animator() override;

    // An unknown parameter, a missing controller or a bad controller name is a ConfigFault.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // Layer 0; the default state until the first animator step after a change.
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const { return currentStateName() == name; }
    // How a figure drawn for this object moves now (the controller's pose table).
    Pose pose() const { return Controller().PoseOf(m_state); }
    // Scaled seconds since the current state was entered.
    float stateTime() const { return m_stateTime; }

    // Operations for scene data: SetTrue("Moving").
    void SetTrue(const std::string& name) { SetBool(name, true); }
    void SetFalse(const std::string& name) { SetBool(name, false); }

    // Engine side: takes the transitions due and advances stateTime.
    void Step(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    std::string controller;  // file name without .json

private:
    friend class AnimationSystem;
    const AnimatorController& Controller() const;
    int Parameter(std::string_view name) const;

    AnimationSystem* m_system = nullptr;  // set while registered
    mutable std::shared_ptr<const AnimatorController> m_controller;
    mutable std::string m_loadedName;
    mutable std::vector<bool> m_values;
    mutable int m_state = 0;
    float m_stateTime = 0;
};

// Runs the animator step of every enabled Animator.
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(Engine&) {}
    ~AnimationSystem() override;
    static AnimationSystem* Current();

    void MoveAndAnimate() override;

    void Register(Animator& animator);
    void Unregister(Animator& animator);

private:
    std::vector<Animator*> m_animators;
};

}  // namespace engine
