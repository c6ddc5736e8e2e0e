// PatrolScript1: the circuit, steered every frame.
#include "game/guards/PatrolScript1.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/guards/Count.h"

TIPTOE_REGISTER(PatrolScript1) {
    registry.Type<PatrolScript1>("PatrolScript1")
        .Field("patrolPoint", &PatrolScript1::patrolPoint)
        .Field("Patroling", &PatrolScript1::Patroling)
        .Field("anim", &PatrolScript1::anim)
        .Field("NavAgent", &PatrolScript1::NavAgent)
        .Field("x", &PatrolScript1::x);
}

void PatrolScript1::Start() {
    Patroling = true;
    anim = GetComponent<engine::Animator>();
    NavAgent = GetComponent<engine::NavMeshAgent>();
}

void PatrolScript1::Update() {
    if (Patroling) engine::Require(anim, "anim").SetBool("CanPatrol", true);
    engine::Require(NavAgent, "NavAgent").SetDestination(CurrentPoint().position());
}

// Any waypoint volume moves the circuit on, not only the current waypoint's.
void PatrolScript1::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("patrol")) return;
    guards::PostIncrement(x);
    if (x > static_cast<int32_t>(patrolPoint.size()) - 1) x = 0;
}

engine::Transform& PatrolScript1::CurrentPoint() const {
    const bool inList = x >= 0 && x < static_cast<int32_t>(patrolPoint.size());
    return engine::Require(inList ? patrolPoint[static_cast<size_t>(x)] : nullptr, "patrolPoint");
}
