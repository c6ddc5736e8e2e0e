// Enemy1AI: walking to the flagged device, working on it, and walking back.
#include "game/guards/Enemy1AI.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Image.h"
#include "game/guards/Count.h"

TIPTOE_REGISTER(Enemy1AI) {
    registry.Type<Enemy1AI>("Enemy1AI")
        .Field("Nav", &Enemy1AI::Nav)
        .Field("Anim", &Enemy1AI::Anim)
        .Field("Distraction1", &Enemy1AI::Distraction1)
        .Field("Distraction2", &Enemy1AI::Distraction2).Optional()  // only flags a level raises need a device
        .Field("Distraction3", &Enemy1AI::Distraction3).Optional()
        .Field("ClockFlowchart", &Enemy1AI::ClockFlowchart)
        .Field("Sound1Flowchart", &Enemy1AI::Sound1Flowchart)
        .Field("Sound2Flowchart", &Enemy1AI::Sound2Flowchart).Optional()
        .Field("ClockFixing", &Enemy1AI::ClockFixing)
        .Field("SoundFixing", &Enemy1AI::SoundFixing)
        .Field("coll", &Enemy1AI::coll)
        .Field("StartPos", &Enemy1AI::StartPos)
        .Field("ClockFactor", &Enemy1AI::ClockFactor)
        .Field("MusicFactor", &Enemy1AI::MusicFactor)
        .Field("EnemyImage", &Enemy1AI::EnemyImage)
        .Field("EnemyBluePortion", &Enemy1AI::EnemyBluePortion)
        .Field("EnemyBlackImage", &Enemy1AI::EnemyBlackImage)
        .Field("SoundWorkingTimer", &Enemy1AI::SoundWorkingTimer)
        .Field("ClockWorkingTimer", &Enemy1AI::ClockWorkingTimer)
        .Field("WorkTimer", &Enemy1AI::WorkTimer)
        .Field("counter", &Enemy1AI::counter);
    registry.Static("Enemy1AI.IsDistraction1", &Enemy1AI::IsDistraction1);
    registry.Static("Enemy1AI.IsDistraction2", &Enemy1AI::IsDistraction2);
    registry.Static("Enemy1AI.IsDistraction3", &Enemy1AI::IsDistraction3);
}

void Enemy1AI::Start() {
    coll = GetComponent<engine::CapsuleCollider>();
    Anim = GetComponent<engine::Animator>();
    Nav = GetComponent<engine::NavMeshAgent>();
}

void Enemy1AI::Update() {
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

void Enemy1AI::OnTriggerEnter(engine::Collider& other) {
    const auto& device = other.gameObject();
    if (device.CompareTag("clock")) engine::Require(Anim, "Anim").SetBool("CanAction", true);
    if (device.CompareTag("sound")) engine::Require(Anim, "Anim").SetBool("CanAction", true);
}

// Every overlapping device counts its own work step.
void Enemy1AI::OnTriggerStay(engine::Collider& other) {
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
void Enemy1AI::OnTriggerExit(engine::Collider&) {
    ShowPortrait(false);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetFillAmount(0);
}

bool Enemy1AI::WorkStep(float factor, float workingTime, bool* fixing) {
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

void Enemy1AI::FinishWork() {
    WorkTimer = 0;
    auto& anim = engine::Require(Anim, "Anim");
    anim.SetBool("CanAction", false);
    anim.SetBool("CanWalk", true);
}

void Enemy1AI::ShowPortrait(bool shown) {
    engine::Require(EnemyImage, "EnemyImage").SetEnabled(shown);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetEnabled(shown);
    engine::Require(EnemyBlackImage, "EnemyBlackImage").SetEnabled(shown);
}

engine::Routine Enemy1AI::ResetClock() {
    co_await engine::Wait(1.0f);
    engine::Require(ClockFlowchart, "ClockFlowchart").SetBooleanVariable("ClockInteracted", false);
}

engine::Routine Enemy1AI::ResetSound() {
    co_await engine::Wait(1.0f);
    engine::Require(Sound1Flowchart, "Sound1Flowchart").SetBooleanVariable("Sound1Interacted", false);
}
