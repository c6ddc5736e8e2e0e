// A patrolling guard that walks its waypoints in order, round and round. PatrolScript and
// PatrolScript1 are this patrol with their own rule for moving on (PatrolVariant).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace guards {

// When the circuit moves on to the next waypoint.
enum class Advance {
    FirstStepOfEachVisit,  // the first physics step in a waypoint volume; leaving it counts the visit over
    OnEntering,            // as the guard enters a waypoint volume
};

struct PatrolVariant {
    Advance advance;
    bool facesWaypoint;  // turns to the current waypoint every frame
};

}  // namespace guards

class WaypointPatrol : public engine::Behaviour {
protected:
    explicit WaypointPatrol(const guards::PatrolVariant& variant) : m_variant(variant) {}
    // Registers the patrol's fields in their order, but those the class leaves out.
    template <class Patrol>
    static void RegisterFields(engine::TypeBuilder<Patrol>& type, std::initializer_list<std::string_view> leftOut);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

public:
    std::vector<engine::Transform*> patrolPoint = std::vector<engine::Transform*>(5);  // the circuit

private:
    int32_t counter = 0;  // contacts with "patrol" volumes since the guard last left one
    bool Patroling = false;
    engine::Animator* anim = nullptr;          // own object's, taken in Start
    engine::NavMeshAgent* NavAgent = nullptr;  // own object's, taken in Start
    int32_t x = 0;                             // the current waypoint
    const guards::PatrolVariant& m_variant;

    void MoveOn();
    engine::Transform& CurrentPoint() const;
};

template <class Patrol>
void WaypointPatrol::RegisterFields(engine::TypeBuilder<Patrol>& type,
                                    std::initializer_list<std::string_view> leftOut) {
    auto field = [&](std::string_view name, auto member) {
        for (std::string_view out : leftOut) {
            if (out == name) return;
        }
        type.Field(std::string(name), member);
    };
    field("patrolPoint", &WaypointPatrol::patrolPoint);
    field("counter", &WaypointPatrol::counter);
    field("Patroling", &WaypointPatrol::Patroling);
    field("anim", &WaypointPatrol::anim);
    field("NavAgent", &WaypointPatrol::NavAgent);
    field("x", &WaypointPatrol::x);
}
