// Animator parameters and states, and the subsystem that steps them.
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace engine {

// Runs state machines whose bool parameters are set by game code and whose transitions are taken
// once a frame. Enabled animators register with the AnimationSystem, which calls Step on each;
// Step lets the controller settle on a state and keeps the time spent in it. The controller loads
// lazily through Controller(), which the parameter and state lookups go through, so values and
// state exist before they are indexed. Animator and system point at each other, and whichever goes
// first clears the link.
TIPTOE_REGISTER(Animator) {
    registry.Type<Animator>("Animator")
        .Field("controller", &Animator::controller)
        // Read-only: writes are ignored.
        .Property<std::string>(
            "state", [](const Animator& a) { return a.currentStateName(); }, [](Animator&, const std::string&) {})
        .Property<float>("stateTime", &Animator::stateTime, [](Animator&, float) {})
        .Operation("SetTrue", &Animator::SetTrue)
        .Operation("SetFalse", &Animator::SetFalse);
}

TIPTOE_SUBSYSTEM(AnimationSystem, order::kAnimation);

Animator::~Animator() {
    if (m_system) m_system->Unregister(*this);
}

// Loads the named controller on first use, and again when the name changes.
const AnimatorController& Animator::Controller() const {
    if (m_controller && m_loadedName == controller) return *m_controller;
    if (controller.empty()) {
        throw ConfigFault("Animator on \"" + gameObject().name + "\" has no controller");
    }
    // Load comes before the other assignments, so if it throws, the remembered name stays
    // unchanged and the next call tries again.
    m_controller = AnimatorController::Load(controller);
    m_loadedName = controller;
    // Values and state are indices into one controller's tables, so a new controller starts both
    // afresh; bools set under the old one are lost.
    m_values = m_controller->defaults();
    m_state = 0;
    return *m_controller;
}

int Animator::Parameter(std::string_view name) const {
    const int index = Controller().ParameterIndex(name);
    if (index < 0) {
        throw ConfigFault("Animator on \"" + gameObject().name + "\": controller \"" + controller +
                          "\" has no parameter \"" + std::string(name) + "\"");
    }
    return index;
}

// Parameter runs before the element is picked and may load the controller, replacing m_values, so
// even a first call writes into the new values.
void Animator::SetBool(std::string_view name, bool value) { m_values[static_cast<size_t>(Parameter(name))] = value; }

bool Animator::GetBool(std::string_view name) const { return m_values[static_cast<size_t>(Parameter(name))]; }

const std::string& Animator::currentStateName() const { return Controller().states()[static_cast<size_t>(m_state)]; }

void Animator::Step(float deltaTime) {
    const AnimatorController& c = Controller();
    const int next = c.Settle(m_state, m_values);
    if (next != m_state) {
        m_state = next;
        // The frame that enters a state adds no time, so stateTime reads 0 there and grows by
        // deltaTime from the next step.
        m_stateTime = 0;
        return;
    }
    m_stateTime += deltaTime;
}

void Animator::OnEnable() {
    if (auto* system = AnimationSystem::Current()) system->Register(*this);
}

void Animator::OnDisable() {
    if (m_system) m_system->Unregister(*this);
}

AnimationSystem::~AnimationSystem() {
    // Animators may outlive the system; without this their destructors would call Unregister on a
    // dead object.
    for (auto* animator : m_animators) animator->m_system = nullptr;
}

AnimationSystem* AnimationSystem::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Find<AnimationSystem>() : nullptr;
}

void AnimationSystem::MoveAndAnimate() {
    const float dt = Time::deltaTime();
    // With time stopped, transitions wait too: parameters set meanwhile are kept and acted on at
    // the next step.
    if (dt <= 0) return;
    // Walks a copy, so registering or unregistering during the loop cannot invalidate it.
    for (auto* animator : std::vector<Animator*>(m_animators)) {
        if (animator->controller.empty()) continue;
        try {
            animator->Step(dt);
        } catch (const ConfigFault& fault) {
            // Caught per animator, so one bad controller does not stop the rest from stepping.
            Component::ReportFault(*animator, "animator step", fault);
        }
    }
}

void AnimationSystem::Register(Animator& animator) {
    // A second entry would step the animator twice a frame and double its stateTime.
    if (std::find(m_animators.begin(), m_animators.end(), &animator) != m_animators.end()) return;
    m_animators.push_back(&animator);
    animator.m_system = this;
}

void AnimationSystem::Unregister(Animator& animator) {
    std::erase(m_animators, &animator);
    animator.m_system = nullptr;
}

}  // namespace engine
