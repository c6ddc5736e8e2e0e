// WaypointPatrol: the circuit, steered every frame, and the two rules for moving on.
#include "game/guards/WaypointPatrol.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/shell/Count.h"

void WaypointPatrol::Start() {
    Patroling = true;
    anim = GetComponent<engine::Animator>();
    NavAgent = GetComponent<engine::NavMeshAgent>();
}

void WaypointPatrol::Update() {
    if (Patroling) engine::Require(anim, "anim").SetBool("CanPatrol", true);
    const glm::vec3 point = CurrentPoint().position();
    engine::Require(NavAgent, "NavAgent").SetDestination(point);
    if (m_variant.facesWaypoint) transform().LookAt(point);
}

// Any waypoint volume moves the circuit on, not only the current waypoint's.
void WaypointPatrol::OnTriggerEnter(engine::Collider& other) {
    if (m_variant.advance != guards::Advance::OnEntering || !other.gameObject().CompareTag("patrol")) return;
    shell::PostIncrement(x);
    MoveOn();
}

// Only the first report of a visit moves the circuit on; the wrap is checked on every report.
void WaypointPatrol::OnTriggerStay(engine::Collider& other) {
    if (m_variant.advance != guards::Advance::FirstStepOfEachVisit || !other.gameObject().CompareTag("patrol")) return;
    if (shell::PostIncrement(counter) == 0) shell::PostIncrement(x);
    MoveOn();
}

void WaypointPatrol::OnTriggerExit(engine::Collider& other) {
    if (m_variant.advance == guards::Advance::FirstStepOfEachVisit && other.gameObject().CompareTag("patrol"))
        counter = 0;
}

// Past the last waypoint the circuit starts again from the first.
void WaypointPatrol::MoveOn() {
    if (x > static_cast<int32_t>(patrolPoint.size()) - 1) x = 0;
}

engine::Transform& WaypointPatrol::CurrentPoint() const {
    const bool inList = x >= 0 && x < static_cast<int32_t>(patrolPoint.size());
    return engine::Require(inList ? patrolPoint[static_cast<size_t>(x)] : nullptr, "patrolPoint");
}
