// Enemy2AI: walking to the flagged device, working on it, and walking back.
#include "game/guards/Enemy2AI.h"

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

TIPTOE_REGISTER(Enemy2AI) {
    registry.Type<Enemy2AI>("Enemy2AI")
        .Field("Nav", &Enemy2AI::Nav)
        .Field("Anim", &Enemy2AI::Anim)
        .Field("Distraction1", &Enemy2AI::Distraction1)
        .Field("Distraction2", &Enemy2AI::Distraction2).Optional()  // only flags a level raises need a device
        .Field("Distraction3", &Enemy2AI::Distraction3).Optional()
        .Field("ClockFlowchart", &Enemy2AI::ClockFlowchart)
        .Field("Sound1Flowchart", &Enemy2AI::Sound1Flowchart)
        .Field("Sound2Flowchart", &Enemy2AI::Sound2Flowchart)
        .Field("coll", &Enemy2AI::coll)
        .Field("StartPos", &Enemy2AI::StartPos)
        .Field("ClockFactor", &Enemy2AI::ClockFactor)
        .Field("MusicFactor", &Enemy2AI::MusicFactor)
        .Field("EnemyImage", &Enemy2AI::EnemyImage)
        .Field("EnemyBluePortion", &Enemy2AI::EnemyBluePortion)
        .Field("EnemyBlackImage", &Enemy2AI::EnemyBlackImage)
        .Field("SoundWorkingTimer", &Enemy2AI::SoundWorkingTimer)
        .Field("ClockWorkingTimer", &Enemy2AI::ClockWorkingTimer)
        .Field("WorkTimer", &Enemy2AI::WorkTimer)
        .Field("counter", &Enemy2AI::counter);
    registry.Static("Enemy2AI.IsDistraction1", &Enemy2AI::IsDistraction1);
    registry.Static("Enemy2AI.IsDistraction2", &Enemy2AI::IsDistraction2);
    registry.Static("Enemy2AI.IsDistraction3", &Enemy2AI::IsDistraction3);
}

void Enemy2AI::Start() {
    coll = GetComponent<engine::CapsuleCollider>();
    Anim = GetComponent<engine::Animator>();
    Nav = GetComponent<engine::NavMeshAgent>();
}

void Enemy2AI::Update() {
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

// At a device the guard stops walking before it starts working.
void Enemy2AI::OnTriggerEnter(engine::Collider& other) {
    const auto& device = other.gameObject();
    if (!device.CompareTag("clock") && !device.CompareTag("sound")) return;
    auto& anim = engine::Require(Anim, "Anim");
    anim.SetBool("CanWalk", false);
    anim.SetBool("CanAction", true);
}

// Every overlapping device counts its own work step.
void Enemy2AI::OnTriggerStay(engine::Collider& other) {
    const auto& touched = other.gameObject();
    // A clock is cleared at once; the guard keeps its work pose until the flag falls.
    if (touched.CompareTag("clock") && WorkStep(ClockFactor, ClockWorkingTimer)) {
        engine::Require(ClockFlowchart, "ClockFlowchart").SetBooleanVariable("ClockInteracted", false);
        WorkTimer = 0;
    }
    if (touched.CompareTag("sound") && WorkStep(MusicFactor, SoundWorkingTimer)) {
        FinishWork();
        StartRoutine(ResetSound());
    }
    if (touched.CompareTag("startpos")) engine::Require(Anim, "Anim").SetBool("CanWalk", false);
}

// Whatever left, the portrait goes and the bar empties; the work count stays.
void Enemy2AI::OnTriggerExit(engine::Collider&) {
    ShowPortrait(false);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetFillAmount(0);
}

bool Enemy2AI::WorkStep(float factor, float workingTime) {
    const float step = engine::Time::fixedDeltaTime();
    ShowPortrait(true);
    auto& bar = engine::Require(EnemyBluePortion, "EnemyBluePortion");
    bar.SetFillAmount(bar.fillAmount() + factor * step);
    // Only the first work step of the guard's life stops the agent; later ones leave it be.
    if (guards::PostIncrement(counter) == 0) engine::Require(Nav, "Nav").SetEnabled(false);
    WorkTimer += step;
    return WorkTimer > workingTime;
}

void Enemy2AI::FinishWork() {
    WorkTimer = 0;
    auto& anim = engine::Require(Anim, "Anim");
    anim.SetBool("CanAction", false);
    anim.SetBool("CanWalk", true);
}

void Enemy2AI::ShowPortrait(bool shown) {
    engine::Require(EnemyImage, "EnemyImage").SetEnabled(shown);
    engine::Require(EnemyBluePortion, "EnemyBluePortion").SetEnabled(shown);
    engine::Require(EnemyBlackImage, "EnemyBlackImage").SetEnabled(shown);
}

engine::Routine Enemy2AI::ResetSound() {
    co_await engine::Wait(1.0f);
    engine::Require(Sound2Flowchart, "Sound2Flowchart").SetBooleanVariable("Sound2Interacted", false);
}
