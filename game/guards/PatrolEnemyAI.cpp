// PatrolEnemyAI: the per-frame steering and parameters, and the latches set by volumes.
#include "game/guards/PatrolEnemyAI.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"

// Steers a guard and its animations from flags that scene data or trigger volumes set. Entering a
// volume latches a flag, and Update turns the raised flags into a destination and animator
// parameters every frame. Nothing here lowers a flag or parameter again. Start has to run first,
// because the other methods use the two components it fetches.
TIPTOE_REGISTER(PatrolEnemyAI) {
    registry.Type<PatrolEnemyAI>("PatrolEnemyAI")
        .Field("Anim", &PatrolEnemyAI::Anim)
        .Field("NavMesh", &PatrolEnemyAI::NavMesh)
        .Field("CanPatrol", &PatrolEnemyAI::CanPatrol)
        .Field("F2BTurn", &PatrolEnemyAI::F2BTurn)
        .Field("B2FTurn", &PatrolEnemyAI::B2FTurn)
        .Field("CanAction", &PatrolEnemyAI::CanAction)
        .Field("StartAction", &PatrolEnemyAI::StartAction)
        .Field("EndAction", &PatrolEnemyAI::EndAction)
        .Field("GotoStart", &PatrolEnemyAI::GotoStart)
        .Field("StartPosition", &PatrolEnemyAI::StartPosition)
        .Field("PatrolPoint1", &PatrolEnemyAI::PatrolPoint1)
        .Field("PatrolPoint2", &PatrolEnemyAI::PatrolPoint2);
}

// Replaces whatever the scene loaded into Anim and NavMesh with the guard's own components.
void PatrolEnemyAI::Start() {
    Anim = GetComponent<engine::Animator>();
    NavMesh = GetComponent<engine::NavMeshAgent>();
}

// With both GotoStart and CanPatrol set, the patrol point, set last, is the one that holds.
void PatrolEnemyAI::Update() {
    // This walk raises the "CanPatrol" parameter but not the CanPatrol flag, which the "startpos"
    // volume sets. StartPosition is needed only while GotoStart is set.
    if (GotoStart) {
        engine::Require(NavMesh, "NavMesh").SetDestination(engine::Require(StartPosition, "StartPosition").position());
        engine::Require(Anim, "Anim").SetBool("CanPatrol", true);
    }
    if (CanPatrol) {
        engine::Require(Anim, "Anim").SetBool("CanPatrol", true);
        engine::Require(NavMesh, "NavMesh").SetDestination(engine::Require(PatrolPoint1, "PatrolPoint1").position());
    }
    RaiseWhile(F2BTurn, "CanF2BTurn");
    RaiseWhile(B2FTurn, "CanB2FTurn");
    RaiseWhile(CanAction, "CanAction");
    RaiseWhile(StartAction, "StartAction");
    RaiseWhile(EndAction, "EndAction");
}

void PatrolEnemyAI::OnTriggerEnter(engine::Collider& other) {
    const auto& volume = other.gameObject();
    if (volume.CompareTag("TurnFTags")) {
        F2BTurn = true;
        // Before the patrol has begun, the volume only latches its turn and leaves the destination
        // alone.
        if (CanPatrol) {
            engine::Require(NavMesh, "NavMesh").SetDestination(engine::Require(PatrolPoint2, "PatrolPoint2").position());
        }
    } else if (volume.CompareTag("TurnBTags")) {
        B2FTurn = true;
        if (CanPatrol) {
            engine::Require(NavMesh, "NavMesh").SetDestination(engine::Require(PatrolPoint1, "PatrolPoint1").position());
        }
    } else if (volume.CompareTag("startpos")) {
        engine::Require(Anim, "Anim").SetBool("GoIdeal", true);
        // Sets no destination here; Update does that once it sees the flag.
        CanPatrol = true;
    }
}

// A false flag leaves the parameter as it was, so clearing a flag does not by itself end an
// animation state.
void PatrolEnemyAI::RaiseWhile(bool flag, const char* parameter) {
    if (flag) engine::Require(Anim, "Anim").SetBool(parameter, true);
}
