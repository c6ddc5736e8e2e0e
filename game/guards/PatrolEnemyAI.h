// A two-point patrolling guard built around turn animations: volumes at the two ends of its
// walk latch turn flags that it raises on its state machine every frame, and the volume at
// its start position starts the patrol.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Collider;
class NavMeshAgent;
class Transform;
}  // namespace engine

class PatrolEnemyAI : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    TIPTOE_REGISTERED(PatrolEnemyAI);
    engine::Animator* Anim = nullptr;         // own object's, taken in Start
    engine::NavMeshAgent* NavMesh = nullptr;  // own object's, taken in Start

public:
    // Each flag, once set, stays set and raises its parameter every frame.
    bool CanPatrol = false;  // set at "startpos"
    bool F2BTurn = false;    // set at "TurnFTags"
    bool B2FTurn = false;    // set at "TurnBTags"
    bool CanAction = false;
    bool StartAction = false;
    bool EndAction = false;
    bool GotoStart = false;
    engine::Transform* StartPosition = nullptr;
    engine::Transform* PatrolPoint1 = nullptr;
    engine::Transform* PatrolPoint2 = nullptr;

private:
    void RaiseWhile(bool flag, const char* parameter);
};
