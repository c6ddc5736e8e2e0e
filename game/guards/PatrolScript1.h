// A patrolling guard that walks its waypoints in order, round and round, and moves on as soon
// as it enters any waypoint volume.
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

class PatrolScript1 : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

public:
    std::vector<engine::Transform*> patrolPoint = std::vector<engine::Transform*>(5);  // the circuit

private:
    TIPTOE_REGISTERED(PatrolScript1);
    bool Patroling = false;
    engine::Animator* anim = nullptr;          // own object's, taken in Start
    engine::NavMeshAgent* NavAgent = nullptr;  // own object's, taken in Start
    int32_t x = 0;                             // the current waypoint

    engine::Transform& CurrentPoint() const;
};
