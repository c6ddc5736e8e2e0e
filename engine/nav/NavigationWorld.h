// Navigation: each scene's navigation mesh, built when the scene starts from the objects whose
// nav role is "walkable" (floors) or "obstacle" (walls, furniture), each a box — its
// BoxCollider's center and size when it has one, else the unit box — scaled and turned by its
// transform. The crowd of NavMeshAgents walks that mesh: agents steer round each other, and
// move and turn their transforms in the frame's agent step (7) by scaled time, so a time scale
// of 0 freezes them. Build parameters come from the scene's settings.navmesh (NavMeshSettings).
//
//   auto* nav = engine.Find<engine::NavigationWorld>();
//   nav->RebuildNavMesh();                       // after building a scene in code
//   bool ok = nav->IsReachable(start, exit);
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Subsystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

class dtCrowd;

namespace engine {

class NavigationWorld : public Subsystem {
public:
    explicit NavigationWorld(Engine& engine);
    ~NavigationWorld() override;

    // The current engine's world, or null.
    static NavigationWorld* Current();

    void SceneStarted(Scene& scene) override;
    void SceneEnding(Scene& scene) override;
    void MoveAndAnimate() override;

    // Rebuilds the mesh from the current scene's objects, with its settings.navmesh or the
    // settings given; agents rejoin where they stand. False when the scene has no floor.
    bool RebuildNavMesh();
    bool RebuildNavMesh(const NavMeshSettings& settings);
    double lastBuildMilliseconds() const { return m_buildMilliseconds; }
    // Changes whenever the mesh is built or cleared.
    uint64_t meshVersion() const { return m_meshVersion; }

    const NavMesh& navMesh() const { return m_mesh; }
    bool NearestPoint(glm::vec3 p, glm::vec3& onMesh) const { return m_mesh.NearestPoint(p, onMesh); }
    std::vector<glm::vec3> FindPath(glm::vec3 from, glm::vec3 to) const { return m_mesh.FindPath(from, to); }
    bool IsReachable(glm::vec3 from, glm::vec3 to) const { return m_mesh.IsReachable(from, to); }
    std::vector<NavEdge> DebugEdges() const { return m_mesh.DebugEdges(); }

    // Agents in the crowd now, and the most it holds before it grows.
    int crowdSize() const { return m_crowdSize; }
    int crowdCapacity() const { return m_crowdCapacity; }

    // The walkable and obstacle boxes of a scene, as the build sees them.
    static NavGeometry CollectGeometry(const Scene& scene);

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void Join(NavMeshAgent& agent);
    void Leave(NavMeshAgent& agent);
    void RequestMove(NavMeshAgent& agent);
    void Halt(NavMeshAgent& agent);
    float RemainingDistance(const NavMeshAgent& agent);
    glm::vec3 Velocity(const NavMeshAgent& agent) const;
    bool InCrowd(const NavMeshAgent& agent) const { return m_crowd && agent.m_crowdIndex >= 0; }

    bool Rebuild(Scene& scene, const NavMeshSettings& settings);
    void MakeCrowd(int capacity);
    void FreeCrowd();
    void SyncAgents();
    void ApplyAgents(float dt);
    void FinalApproach(NavMeshAgent& agent, float dt);
    void Turn(NavMeshAgent& agent, glm::vec3 velocity, float dt);
    bool Arrived(const NavMeshAgent& agent) const;

    Engine& m_engine;
    NavMesh m_mesh;
    const Scene* m_meshScene = nullptr;  // the scene the mesh was built for
    dtCrowd* m_crowd = nullptr;
    int m_crowdCapacity = 0;
    int m_crowdSize = 0;                  // agents with a crowd slot
    std::vector<NavMeshAgent*> m_agents;  // enabled agents of the scene, in or waiting for the crowd
    double m_buildMilliseconds = 0;
    uint64_t m_meshVersion = 1;
};

}  // namespace engine
