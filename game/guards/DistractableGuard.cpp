// DistractableGuard: walking to the flagged device, working on it, and walking back.
#include "game/guards/DistractableGuard.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Image.h"
#include "game/shell/Count.h"

// Sends a guard to a flagged device, has it work there and returns it to its post. Update steers
// by the current errand, while the trigger callbacks do the work: entering starts the action
// animation, staying fills the bar and the timer, and leaving hides the portrait. When the timer
// passes the working time, the animator is usually sent walking again and a routine clears the
// flowchart flags a second later. m_variant selects where guard classes differ, and references are
// checked with Require at the point of use.
DistractableGuard::Errand DistractableGuard::ByPrecedence(bool first, bool second, bool third) {
    return first ? Errand::Distraction1 : second ? Errand::Distraction2 : third ? Errand::Distraction3 : Errand::Post;
}

void DistractableGuard::Start() {
    coll = GetComponent<engine::CapsuleCollider>();
    Anim = GetComponent<engine::Animator>();
    Nav = GetComponent<engine::NavMeshAgent>();
}

// "CanWalk" rises before the device is looked up, so an unset device faults after it.
void DistractableGuard::Update() {
    const Errand errand = CurrentErrand();
    // Repeated on each frame without an errand, which also turns the agent back on after WorkStep
    // has turned it off.
    if (errand == Errand::Post) GoBackToPost();
    WidenOnceWalking();
    if (errand == Errand::Post) return;
    engine::Require(Anim, "Anim").SetBool("CanWalk", true);
    const glm::vec3 target = Device(errand).position();
    engine::Require(Nav, "Nav").SetDestination(target);
}

void DistractableGuard::OnTriggerEnter(engine::Collider& other) {
    const auto& device = other.gameObject();
    if (!device.CompareTag("clock") && !device.CompareTag("sound")) return;
    auto& anim = engine::Require(Anim, "Anim");
    // Variants that do not halt keep CanWalk as it was, so both flags can be set together.
    if (m_variant.haltsAtDevice) anim.SetBool("CanWalk", false);
    anim.SetBool("CanAction", true);
}

// Every overlapping device counts its own work step.
void DistractableGuard::OnTriggerStay(engine::Collider& other) {
    const auto& touched = other.gameObject();
    // The tag is tested first, so WorkStep, which changes the bar and the timer, runs for a
    // matching device alone. Clock and sound share WorkTimer: overlapping both advances it twice
    // in one physics step.
    if (touched.CompareTag("clock") && WorkStep(ClockFactor, ClockWorkingTimer, &ClockFixing)) EndClockWork();
    if (touched.CompareTag("sound") && WorkStep(MusicFactor, SoundWorkingTimer, nullptr)) {
        FinishWork();
        StartRoutine(ResetSound());
    }
    if (touched.CompareTag("startpos")) engine::Require(Anim, "Anim").SetBool("CanWalk", false);
}

// Whatever left, the portrait goes and the bar empties; the work count stays.
void DistractableGuard::OnTriggerExit(engine::Collider&) {
    ShowPortrait(false);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetFillAmount(0);
}

void DistractableGuard::GoBackToPost() {
    auto& nav = engine::Require(Nav, "Nav");
    // Enabled before the destination is set, since the agent may still be off from the work at a
    // device.
    nav.SetEnabled(true);
    nav.SetDestination(engine::Require(StartPos, "StartPos").position());
}

// The capsule widens for good once the guard first walks.
void DistractableGuard::WidenOnceWalking() {
    if (!engine::Require(Anim, "Anim").IsInState("Walk")) return;
    auto& capsule = engine::Require(coll, "coll");
    // Comparing first avoids setting the same radius again on each frame of walking.
    if (capsule.radius != m_variant.walkingRadius) capsule.SetRadius(m_variant.walkingRadius);
}

engine::Transform& DistractableGuard::Device(Errand errand) const {
    switch (errand) {
    case Errand::Distraction2: return engine::Require(Distraction2, "Distraction2");
    case Errand::Distraction3: return engine::Require(Distraction3, "Distraction3");
    // Covers Distraction1; Update returns before asking for the device of Post.
    default: return engine::Require(Distraction1, "Distraction1");
    }
}

bool DistractableGuard::WorkStep(float factor, float workingTime, bool* fixing) {
    const float step = engine::Time::fixedDeltaTime();
    ShowPortrait(true);
    auto& bar = engine::Require(EnemyBluePortion, "EnemyBluePortion");
    // The bar and the timer advance separately, so they agree when factor is 1 / workingTime. With
    // a step of 0.02 and a factor of 0.5 the bar gains 0.01 a step and is full after 100 steps, or
    // 2 seconds.
    bar.SetFillAmount(bar.fillAmount() + factor * step);
    if (fixing) *fixing = true;
    // Only the first work step of the guard's life stops the agent; later ones leave it be.
    if (shell::PostIncrement(counter) == 0) engine::Require(Nav, "Nav").SetEnabled(false);
    WorkTimer += step;
    // Stays true on later steps until the caller zeroes WorkTimer, so both ways of ending the work
    // must do that.
    return WorkTimer > workingTime;
}

void DistractableGuard::EndClockWork() {
    switch (m_variant.clockEnd) {
    case guards::ClockEnd::WalkAndClearLater:
        FinishWork();
        StartRoutine(ResetClock());
        break;
    case guards::ClockEnd::ClearAtOnce:
        // This variant leaves the animator flags alone and starts no routine.
        engine::Require(ClockFlowchart, "ClockFlowchart").SetBooleanVariable("ClockInteracted", false);
        WorkTimer = 0;
        break;
    }
}

void DistractableGuard::FinishWork() {
    // Without this the next physics step at the same device would finish again and start another
    // reset routine.
    WorkTimer = 0;
    auto& anim = engine::Require(Anim, "Anim");
    anim.SetBool("CanAction", false);
    anim.SetBool("CanWalk", true);
}

void DistractableGuard::ShowPortrait(bool shown) {
    engine::Require(EnemyImage, "EnemyImage").SetEnabled(shown);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetEnabled(shown);
    engine::Require(EnemyBlackImage, "EnemyBlackImage").SetEnabled(shown);
}

engine::Routine DistractableGuard::ResetClock() {
    co_await engine::Wait(1.0f);
    engine::Require(ClockFlowchart, "ClockFlowchart").SetBooleanVariable("ClockInteracted", false);
}

engine::Routine DistractableGuard::ResetSound() {
    co_await engine::Wait(1.0f);
    // A variant without a line leaves this null and logs nothing.
    if (m_variant.musicResetLine) engine::Log::Debug(m_variant.musicResetLine);
    for (const guards::MusicVariable& reset : m_variant.musicResets) {
        // The table holds pointers to members, so one variant's entries can serve many guards,
        // each resolving them to its own flowcharts.
        engine::Require(this->*reset.flowchart, reset.field).SetBooleanVariable(reset.variable, false);
    }
}
