// The navigation mesh of a scene: built by Recast from walkable and obstacle boxes, in square
// tiles so that large arenas build in bounded pieces, and queried through Detour (nearest
// point, paths, reachability, outline for the debug view).
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Json.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// Build parameters, in world units and degrees. A scene's settings.navmesh sets them by these
// names; cellSize 0 picks 0.1, coarsened so the grid stays within kMaxGridCells per side
// (a 400 × 400 arena builds at about 0.2).
struct NavMeshSettings {
    static constexpr int kMaxGridCells = 2048;

    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0;
    float cellHeight = 0;  // 0: half the cell size
    int tileSize = 128;    // cells per tile side

    // Missing keys keep their defaults; a value that is not a positive number is logged and
    // the default kept.
    static NavMeshSettings FromJson(const Json& navmesh);
};

// Triangles to rasterise: walkable ones become floor where their slope allows, blocking ones
// only take space. Rasterised faces leave a box hollow, so each box also keeps its solid
// part: the floor inside it is cleared.
struct NavGeometry {
    struct Solid {
        std::vector<float> footprint;  // convex outline seen from above: x, y, z per corner
        float minY = 0;
        float maxY = 0;
    };
    std::vector<float> vertices;          // x, y, z per vertex
    std::vector<int> triangles;           // three vertex indices per triangle
    std::vector<unsigned char> walkable;  // one per triangle
    std::vector<Solid> solids;

    void AddBox(const glm::mat4& boxToWorld, bool isWalkable);
    bool empty() const { return triangles.empty(); }
    void Bounds(glm::vec3& min, glm::vec3& max) const;

private:
    void AddSolid(int firstVertex, bool isWalkable);
};

struct NavEdge {
    glm::vec3 from;
    glm::vec3 to;
};

class NavMesh {
public:
    NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    // Replaces the mesh. False (and an empty mesh) when the geometry has no floor.
    bool Build(const NavGeometry& geometry, const NavMeshSettings& settings);
    void Clear();
    bool empty() const { return m_tileCount == 0; }
    const NavMeshSettings& settings() const { return m_settings; }
    float cellSize() const { return m_cellSize; }
    int tileCount() const { return m_tileCount; }

    // The closest mesh point, searching ever wider around p; false when nothing is near.
    bool NearestPoint(glm::vec3 p, glm::vec3& onMesh) const { return NearestRef(p, onMesh) != 0; }
    // The same, with the Detour polygon it lies on (0 when nothing is near).
    unsigned int NearestRef(glm::vec3 p, glm::vec3& onMesh) const;
    // The closest mesh point within a box of half size extents.
    bool NearestPointWithin(glm::vec3 p, glm::vec3 extents, glm::vec3& onMesh) const;
    // The point reachable from `from` nearest the mesh point nearest `to`, and its polygon
    // (0 when either end is off the mesh).
    unsigned int ReachableGoal(glm::vec3 from, glm::vec3 to, glm::vec3& goal) const;
    // The same, for a goal already snapped: end and endRef as NearestRef gives them for to.
    unsigned int ReachableGoal(glm::vec3 from, glm::vec3 end, unsigned int endRef, glm::vec3& goal) const;
    // Path corners from the mesh point nearest from to the reachable point nearest to.
    // Empty when from is off the mesh.
    std::vector<glm::vec3> FindPath(glm::vec3 from, glm::vec3 to) const;
    // Both points lie on the mesh (within an agent's radius and height) and a path joins them.
    bool IsReachable(glm::vec3 from, glm::vec3 to) const;
    // Outline of the mesh: polygon edges that border no other polygon.
    std::vector<NavEdge> DebugEdges() const;

    // Detour access for the crowd.
    dtNavMesh* detourMesh() const { return m_mesh; }
    dtNavMeshQuery& query() const { return *m_query; }
    const dtQueryFilter& filter() const { return *m_filter; }

    static constexpr unsigned short kWalkFlag = 1;

private:
    unsigned int FindPoly(glm::vec3 p, glm::vec3 extents, glm::vec3& onMesh) const;
    glm::vec3 SnapExtents() const;

    NavMeshSettings m_settings;
    mutable std::vector<unsigned int> m_pathPolys;  // ReachableGoal's, kept between calls
    mutable std::vector<unsigned int> m_aroundPolys;
    float m_cellSize = 0.1f;
    int m_tileCount = 0;
    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    std::unique_ptr<dtQueryFilter> m_filter;
};

}  // namespace engine
