// PatrolScript: the circuit, steered and faced every frame.
#include "game/guards/PatrolScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/guards/Count.h"

TIPTOE_REGISTER(PatrolScript) {
    registry.Type<PatrolScript>("PatrolScript")
        .Field("patrolPoint", &PatrolScript::patrolPoint)
        .Field("counter", &PatrolScript::counter)
        .Field("Patroling", &PatrolScript::Patroling)
        .Field("anim", &PatrolScript::anim)
        .Field("NavAgent", &PatrolScript::NavAgent)
        .Field("x", &PatrolScript::x);
}

void PatrolScript::Start() {
    Patroling = true;
    anim = GetComponent<engine::Animator>();
    NavAgent = GetComponent<engine::NavMeshAgent>();
}

void PatrolScript::Update() {
    if (Patroling) engine::Require(anim, "anim").SetBool("CanPatrol", true);
    const glm::vec3 point = CurrentPoint().position();
    engine::Require(NavAgent, "NavAgent").SetDestination(point);
    transform().LookAt(point);
}

// Only the first report of a visit moves the circuit on; the wrap is checked on every report.
void PatrolScript::OnTriggerStay(engine::Collider& other) {
    if (!other.gameObject().CompareTag("patrol")) return;
    if (guards::PostIncrement(counter) == 0) guards::PostIncrement(x);
    if (x > static_cast<int32_t>(patrolPoint.size()) - 1) x = 0;
}

void PatrolScript::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("patrol")) counter = 0;
}

engine::Transform& PatrolScript::CurrentPoint() const {
    const bool inList = x >= 0 && x < static_cast<int32_t>(patrolPoint.size());
    return engine::Require(inList ? patrolPoint[static_cast<size_t>(x)] : nullptr, "patrolPoint");
}
