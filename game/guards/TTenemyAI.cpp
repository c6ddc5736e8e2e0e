// TTenemyAI: walking to the flagged device, working on it, and walking back.
#include "game/guards/TTenemyAI.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Image.h"
#include "game/guards/Count.h"

TIPTOE_REGISTER(TTenemyAI) {
    registry.Type<TTenemyAI>("TTenemyAI")
        .Field("Nav", &TTenemyAI::Nav)
        .Field("Anim", &TTenemyAI::Anim)
        .Field("Distraction1", &TTenemyAI::Distraction1)
        .Field("Distraction2", &TTenemyAI::Distraction2).Optional()  // only flags a level raises need a device
        .Field("Distraction3", &TTenemyAI::Distraction3).Optional()
        .Field("ClockFlowchart", &TTenemyAI::ClockFlowchart)
        .Field("Sound1Flowchart", &TTenemyAI::Sound1Flowchart)
        .Field("Sound2Flowchart", &TTenemyAI::Sound2Flowchart)
        .Field("ClockFixing", &TTenemyAI::ClockFixing)
        .Field("SoundFixing", &TTenemyAI::SoundFixing)
        .Field("coll", &TTenemyAI::coll)
        .Field("StartPos", &TTenemyAI::StartPos)
        .Field("ClockFactor", &TTenemyAI::ClockFactor)
        .Field("MusicFactor", &TTenemyAI::MusicFactor)
        .Field("EnemyImage", &TTenemyAI::EnemyImage)
        .Field("EnemyBluePortion", &TTenemyAI::EnemyBluePortion)
        .Field("EnemyBlackImage", &TTenemyAI::EnemyBlackImage)
        .Field("SoundWorkingTimer", &TTenemyAI::SoundWorkingTimer)
        .Field("ClockWorkingTimer", &TTenemyAI::ClockWorkingTimer)
        .Field("WorkTimer", &TTenemyAI::WorkTimer)
        .Field("counter", &TTenemyAI::counter);
    registry.Static("TTenemyAI.IsDistraction1", &TTenemyAI::IsDistraction1);
    registry.Static("TTenemyAI.IsDistraction2", &TTenemyAI::IsDistraction2);
    registry.Static("TTenemyAI.IsDistraction3", &TTenemyAI::IsDistraction3);
}

void TTenemyAI::Start() {
    coll = GetComponent<engine::CapsuleCollider>();
    Anim = GetComponent<engine::Animator>();
    Nav = GetComponent<engine::NavMeshAgent>();
}

void TTenemyAI::Update() {
    const bool distracted = IsDistraction1 || IsDistraction2 || IsDistraction3;
    if (!distracted) {
        auto& nav = engine::Require(Nav, "Nav");
        nav.SetEnabled(true);
        nav.SetDestination(engine::Require(StartPos, "StartPos").position());
    }
    // The capsule widens for good once the guard first walks.
    auto& anim = engine::Require(Anim, "Anim");
    if (anim.IsInState("Walk")) {
        auto& capsule = engine::Require(coll, "coll");
        if (capsule.radius != 1.0f) capsule.SetRadius(1.0f);
    }
    if (!distracted) return;
    engine::Transform* target = IsDistraction1   ? &engine::Require(Distraction1, "Distraction1")
                                : IsDistraction2 ? &engine::Require(Distraction2, "Distraction2")
                                                 : &engine::Require(Distraction3, "Distraction3");
    anim.SetBool("CanWalk", true);
    engine::Require(Nav, "Nav").SetDestination(target->position());
}

void TTenemyAI::OnTriggerEnter(engine::Collider& other) {
    const auto& device = other.gameObject();
    if (device.CompareTag("clock")) engine::Require(Anim, "Anim").SetBool("CanAction", true);
    if (device.CompareTag("sound")) engine::Require(Anim, "Anim").SetBool("CanAction", true);
}

// Every overlapping device counts its own work step.
void TTenemyAI::OnTriggerStay(engine::Collider& other) {
    const auto& touched = other.gameObject();
    if (touched.CompareTag("clock") && WorkStep(ClockFactor, ClockWorkingTimer, &ClockFixing)) {
        FinishWork();
        StartRoutine(ResetClock());
    }
    if (touched.CompareTag("sound") && WorkStep(MusicFactor, SoundWorkingTimer, nullptr)) {
        FinishWork();
        StartRoutine(ResetSound());
    }
    if (touched.CompareTag("startpos")) engine::Require(Anim, "Anim").SetBool("CanWalk", false);
}

// Whatever left, the portrait goes and the bar empties; the work count stays.
void TTenemyAI::OnTriggerExit(engine::Collider&) {
    ShowPortrait(false);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetFillAmount(0);
}

bool TTenemyAI::WorkStep(float factor, float workingTime, bool* fixing) {
    const float step = engine::Time::fixedDeltaTime();
    ShowPortrait(true);
    auto& bar = engine::Require(EnemyBluePortion, "EnemyBluePortion");
    bar.SetFillAmount(bar.fillAmount() + factor * step);
    if (fixing) *fixing = true;
    // Only the first work step of the guard's life stops the agent; later ones leave it be.
    if (guards::PostIncrement(counter) == 0) engine::Require(Nav, "Nav").SetEnabled(false);
    WorkTimer += step;
    return WorkTimer > workingTime;
}

void TTenemyAI::FinishWork() {
    WorkTimer = 0;
    auto& anim = engine::Require(Anim, "Anim");
    anim.SetBool("CanAction", false);
    anim.SetBool("CanWalk", true);
}

void TTenemyAI::ShowPortrait(bool shown) {
    engine::Require(EnemyImage, "EnemyImage").SetEnabled(shown);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetEnabled(shown);
    engine::Require(EnemyBlackImage, "EnemyBlackImage").SetEnabled(shown);
}

engine::Routine TTenemyAI::ResetClock() {
    co_await engine::Wait(1.0f);
    engine::Require(ClockFlowchart, "ClockFlowchart").SetBooleanVariable("ClockInteracted", false);
}

// Music work here may be on either music system, so both are cleared.
engine::Routine TTenemyAI::ResetSound() {
    co_await engine::Wait(1.0f);
    engine::Log::Debug("LOL");
    engine::Require(Sound1Flowchart, "Sound1Flowchart").SetBooleanVariable("Sound1Interacted", false);
    engine::Require(Sound2Flowchart, "Sound2Flowchart").SetBooleanVariable("Sound2Interacted", false);
}
