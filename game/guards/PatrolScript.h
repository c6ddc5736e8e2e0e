// A patrolling guard that walks its waypoints in order, round and round, facing the current
// one, and moves on in the first physics step of each visit of a waypoint volume.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Collider;
class NavMeshAgent;
class Transform;
}

class PatrolScript : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

public:
    std::vector<engine::Transform*> patrolPoint = std::vector<engine::Transform*>(5);  // the circuit

private:
    TIPTOE_REGISTERED(PatrolScript);
    int32_t counter = 0;  // contacts with "patrol" volumes since the guard last left one
    bool Patroling = false;
    engine::Animator* anim = nullptr;          // own object's, taken in Start
    engine::NavMeshAgent* NavAgent = nullptr;  // own object's, taken in Start
    int32_t x = 0;                             // the current waypoint

    engine::Transform& CurrentPoint() const;
};
