// A character that walks the navigation mesh: give it a destination and it follows a path
// there, steering round other agents, moving and turning its transform in the frame's agent
// step by scaled time.
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class NavigationWorld;

class NavMeshAgent : public Behaviour {
public:
    NavMeshAgent() = default;
    ~NavMeshAgent() override;

    // Heads for the mesh point nearest p; where p cannot be reached, for the reachable point
    // closest to it. Ignored by a disabled agent.
    void SetDestination(glm::vec3 p);
    // The mesh point the agent heads for (the snapped destination).
    glm::vec3 destination() const { return m_destination; }
    bool hasPath() const { return m_hasPath; }
    // Along the path; 0 with no path and once arrived (within stoppingDistance, or a hair).
    float remainingDistance() const;
    glm::vec3 velocity() const;

    // A stopped agent halts where it stands and keeps its path; clearing it walks on.
    bool isStopped() const { return m_isStopped; }
    void SetIsStopped(bool stopped);
    void Stop() { SetIsStopped(true); }
    void Resume() { SetIsStopped(false); }
    // Drops the path; the agent stands.
    void ResetPath();

    // Closer than this to the goal counts as there.
    static constexpr float kArriveDistance = 0.05f;
    float arriveDistance() const { return stoppingDistance > kArriveDistance ? stoppingDistance : kArriveDistance; }

    // Places the agent at the mesh point nearest p and drops its path. False off the mesh.
    bool Warp(glm::vec3 p);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

public:
    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float radius = 0.4f;
    float height = 1.8f;
    bool updateRotation = true;

private:
    friend class NavigationWorld;
    // The mesh point and polygon nearest a goal (NearestRef), remembered for the last few goals
    // asked: a patrol asks the same two ends again and again, and all of it turns at once.
    struct GoalSnap {
        glm::vec3 asked{0};
        glm::vec3 onMesh{0};
        unsigned int ref = 0;
        uint64_t mesh = 0;  // the world's mesh version it was asked of; 0: empty
    };
    unsigned int SnapGoal(glm::vec3 p, glm::vec3& onMesh);

    NavigationWorld* m_world = nullptr;  // set while registered; the world clears it when it goes
    int m_crowdIndex = -1;               // slot in the world's crowd, -1 while outside it
    glm::vec3 m_destination{0};
    glm::vec3 m_lastPosition{0};  // where the agent step left the transform
    glm::vec3 m_asked{0};         // the point last given to SetDestination, and on which mesh
    uint64_t m_askedMesh = 0;
    bool m_hasPath = false;
    bool m_moveRequested = false;  // the crowd has (or will get) the destination
    bool m_isStopped = false;
    bool m_warnedOffMesh = false;           // the log heard it cannot join; again only after it has
    std::array<GoalSnap, 4> m_goalSnaps{};  // asked points and the snapped goals asked again
    uint8_t m_nextGoalSnap = 0;
};

}  // namespace engine
