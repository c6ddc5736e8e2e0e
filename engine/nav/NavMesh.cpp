// Tiled Recast build and the Detour queries over it.
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Turns boxes into a tiled navigation mesh and answers nearest-point and path queries on it.
// AddBox collects triangles and solid outlines; Build sizes the grid, lets several threads run a
// TileBuilder each, then adds the finished tiles to one Detour mesh on the calling thread and
// creates the query object. Point queries snap to a polygon through FindPoly and then search with
// m_query, so they find nothing until a Build has succeeded. The query object and the scratch
// vectors change even in const methods, so calls on one NavMesh must not overlap between threads.
constexpr int kMaxVertsPerPoly = 6;
// Size of the search's node pool. A search that runs out of nodes returns a partial path towards
// the closest point it reached, not a failure.
constexpr int kQueryNodes = 8192;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 1024;
// Detour refuses to set up a mesh with fewer than 10 salt bits, so 22 is the most that tiles and
// polygons can share.
constexpr int kPolyRefBits = 22;  // tile and polygon bits of a 32-bit reference; the rest is salt

// Each setting within a range far beyond any real level, so a hostile one can neither take
// the memory nor overflow the grid's integers.
void ReadPositive(const Json& block, const char* key, float& value, double low, double high) {
    auto it = block.find(key);
    if (it == block.end()) return;
    // Compared as a double before narrowing, so a number too big for a float is rejected here and
    // does not become infinity.
    if (it->is_number() && it->get<double>() >= low && it->get<double>() <= high) {
        value = it->get<float>();
        return;
    }
    char range[64];
    std::snprintf(range, sizeof range, "a number from %g to %g", low, high);
    Log::Warning(std::string("settings.navmesh.") + key + ": wanted " + range + ", found " + Describe(*it) +
                 "; using " + std::to_string(value));
}

// The smallest number of bits whose power of two is at least v: 1 gives 0, 5 gives 3 and 8 gives
// 3. v must not exceed 2^31, or the shift runs out of bits.
int CeilLog2(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// One tile's Recast objects, freed together.
struct TileBuild {
    // A step that fails leaves the later pointers null, which the rcFree functions accept, so
    // Build can return at whatever stage it has reached.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~TileBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// A finished tile on its way from a worker to the mesh. Null data means the tile has no floor or
// failed to build; otherwise the block came from Detour's allocator and must go to the mesh or to
// dtFree.
struct TileData {
    int x = 0;
    int y = 0;
    unsigned char* data = nullptr;
    int size = 0;
};

// Builds tiles one after another, reusing its context and triangle buffers, so each thread needs
// its own. The geometry is held by reference, must outlive the builder and is only read, which
// lets the threads share it.
class TileBuilder {
public:
    TileBuilder(const NavGeometry& geometry, const rcConfig& base, glm::vec3 min, float tileWorld)
        : m_geometry(geometry), m_base(base), m_min(min), m_tileWorld(tileWorld) {}

    TileData Build(int tx, int ty, int maxPolys) {
        rcConfig cfg = m_base;
        // Each tile is built with a margin so that erosion and regions near its edge see the
        // neighbour's geometry and the edges of both tiles match. With 0.1 cells, 128 cells a tile
        // and a border of 7, the first tile covers 12.8 units and rasterises from -0.7 to 13.5,
        // measured from the level's minimum.
        const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
        cfg.bmin[0] = m_min.x + static_cast<float>(tx) * m_tileWorld - border;
        cfg.bmin[2] = m_min.z + static_cast<float>(ty) * m_tileWorld - border;
        cfg.bmax[0] = m_min.x + static_cast<float>(tx + 1) * m_tileWorld + border;
        cfg.bmax[2] = m_min.z + static_cast<float>(ty + 1) * m_tileWorld + border;

        TileData out{tx, ty, nullptr, 0};
        TileBuild b;
        if (!Rasterise(cfg, b)) return out;
        if (!BuildPolygons(cfg, b)) return out;
        if (b.polys->npolys == 0) return out;
        // A polygon index past maxPolys would not fit the bits a reference has for it, so the
        // whole tile is left out and the mesh has a hole there.
        if (b.polys->npolys > maxPolys) {
            Log::Warning("navmesh tile " + std::to_string(tx) + "," + std::to_string(ty) +
                         " has too many polygons; raise cellSize or lower tileSize");
            return out;
        }
        Pack(cfg, b, out);
        return out;
    }

private:
    // Floor and obstacle triangles that touch this tile, rasterised into a heightfield.
    bool Rasterise(const rcConfig& cfg, TileBuild& b) {
        b.solid = rcAllocHeightfield();
        if (!b.solid ||
            !rcCreateHeightfield(&m_ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return false;
        const auto& v = m_geometry.vertices;
        const auto& t = m_geometry.triangles;
        const int triCount = static_cast<int>(t.size() / 3);
        m_tris.clear();
        m_triAreas.clear();
        for (int i = 0; i < triCount; ++i) {
            float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
            for (int k = 0; k < 3; ++k) {
                const float* p = &v[static_cast<size_t>(t[i * 3 + k]) * 3];
                minX = std::min(minX, p[0]);
                maxX = std::max(maxX, p[0]);
                minZ = std::min(minZ, p[2]);
                maxZ = std::max(maxZ, p[2]);
            }
            // The bounds include the border, so a triangle lying wholly in a neighbouring tile
            // still counts when it reaches into the margin.
            if (maxX < cfg.bmin[0] || minX > cfg.bmax[0] || maxZ < cfg.bmin[2] || minZ > cfg.bmax[2]) continue;
            m_tris.insert(m_tris.end(), &t[i * 3], &t[i * 3] + 3);
            // One area per triangle, in step with m_tris. It starts as unwalkable; Recast raises
            // it only if the slope is below the limit. Blocking triangles keep the null area but
            // are still rasterised, so they take up space and headroom.
            m_triAreas.push_back(RC_NULL_AREA);
            if (!m_geometry.walkable[i]) continue;
            rcMarkWalkableTriangles(&m_ctx, cfg.walkableSlopeAngle, v.data(), static_cast<int>(v.size() / 3), &t[i * 3],
                                    1, &m_triAreas.back());
        }
        if (m_tris.empty()) return false;
        if (!rcRasterizeTriangles(&m_ctx, v.data(), static_cast<int>(v.size() / 3), m_tris.data(), m_triAreas.data(),
                                  static_cast<int>(m_triAreas.size()), *b.solid, cfg.walkableClimb))
            return false;
        // The order matters: this filter makes low obstacles walkable when an agent can step onto
        // them from the floor below, and the next two then remove spans beside a drop deeper than
        // the climb or with too little headroom, including ones just added.
        rcFilterLowHangingWalkableObstacles(&m_ctx, cfg.walkableClimb, *b.solid);
        rcFilterLedgeSpans(&m_ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
        rcFilterWalkableLowHeightSpans(&m_ctx, cfg.walkableHeight, *b.solid);
        return true;
    }

    bool BuildPolygons(const rcConfig& cfg, TileBuild& b) {
        b.compact = rcAllocCompactHeightfield();
        if (!b.compact ||
            !rcBuildCompactHeightfield(&m_ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.compact))
            return false;
        // Must come before the erosion, so that the agent's radius is also kept from the edges of
        // the cleared solids.
        ClearSolids(cfg, *b.compact);
        // Keep agents an agent's radius away from walls and ledges.
        if (!rcErodeWalkableArea(&m_ctx, cfg.walkableRadius, *b.compact)) return false;
        // The region step grows its regions from this distance field, so it has to be filled
        // first. The border size passed there keeps the margin cells out of the final polygons.
        if (!rcBuildDistanceField(&m_ctx, *b.compact)) return false;
        if (!rcBuildRegions(&m_ctx, *b.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
        b.contours = rcAllocContourSet();
        if (!b.contours ||
            !rcBuildContours(&m_ctx, *b.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours))
            return false;
        // No contours means that no floor is left in this tile. It counts as an empty tile, as a
        // failed step does.
        if (b.contours->nconts == 0) return false;
        b.polys = rcAllocPolyMesh();
        if (!b.polys || !rcBuildPolyMesh(&m_ctx, *b.contours, cfg.maxVertsPerPoly, *b.polys)) return false;
        b.detail = rcAllocPolyMeshDetail();
        if (!b.detail || !rcBuildPolyMeshDetail(&m_ctx, *b.polys, *b.compact, cfg.detailSampleDist,
                                                cfg.detailSampleMaxError, *b.detail))
            return false;
        return true;
    }

    // Marks as unwalkable the floor within each solid's footprint whose height lies between the
    // solid's bottom, lowered by one climb, and its maxY. A solid without corners keeps minX at
    // infinity and is skipped by the bounds test.
    void ClearSolids(const rcConfig& cfg, rcCompactHeightfield& chf) {
        const float climb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
        for (const NavGeometry::Solid& solid : m_geometry.solids) {
            float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
            for (size_t i = 0; i + 2 < solid.footprint.size(); i += 3) {
                minX = std::min(minX, solid.footprint[i]);
                maxX = std::max(maxX, solid.footprint[i]);
                minZ = std::min(minZ, solid.footprint[i + 2]);
                maxZ = std::max(maxZ, solid.footprint[i + 2]);
            }
            if (maxX < cfg.bmin[0] || minX > cfg.bmax[0] || maxZ < cfg.bmin[2] || minZ > cfg.bmax[2]) continue;
            // Floor touching the bottom counts as inside: a crate stands on the ground.
            rcMarkConvexPolyArea(&m_ctx, solid.footprint.data(), static_cast<int>(solid.footprint.size() / 3),
                                 solid.minY - climb, solid.maxY, RC_NULL_AREA, chf);
        }
    }

    void Pack(const rcConfig& cfg, TileBuild& b, TileData& out) {
        rcPolyMesh& pm = *b.polys;
        // The query filter accepts only polygons that carry kWalkFlag, so a polygon left at 0
        // exists in the mesh but is never found or crossed.
        for (int i = 0; i < pm.npolys; ++i) {
            pm.flags[i] = pm.areas[i] == RC_WALKABLE_AREA ? NavMesh::kWalkFlag : 0;
        }
        dtNavMeshCreateParams params;
        // Zeroing also leaves the off-mesh connection count at 0, so Detour reads none of those
        // arrays.
        std::memset(&params, 0, sizeof(params));
        params.verts = pm.verts;
        params.vertCount = pm.nverts;
        params.polys = pm.polys;
        params.polyAreas = pm.areas;
        params.polyFlags = pm.flags;
        params.polyCount = pm.npolys;
        params.nvp = pm.nvp;
        params.detailMeshes = b.detail->meshes;
        params.detailVerts = b.detail->verts;
        params.detailVertsCount = b.detail->nverts;
        params.detailTris = b.detail->tris;
        params.detailTriCount = b.detail->ntris;
        // Back from cells to world units, so these are the rounded sizes the tile was really built
        // with: a radius of 0.4 with 0.25 cells became 2 cells and is stored as 0.5.
        params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
        params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
        params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
        params.tileX = out.x;
        params.tileY = out.y;
        params.tileLayer = 0;
        // The polygon mesh's own bounds, not those in cfg: Recast has already taken the border off
        // them, and the vertices are counted from this corner.
        rcVcopy(params.bmin, pm.bmin);
        rcVcopy(params.bmax, pm.bmax);
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
            out.data = nullptr;
            out.size = 0;
        }
    }

    const NavGeometry& m_geometry;
    // Shared settings with the x and z bounds still unset; Build copies them and fills in the
    // bounds for its tile.
    rcConfig m_base;
    glm::vec3 m_min;
    float m_tileWorld;
    // False turns off Recast's logging and timers.
    rcContext m_ctx{false};
    std::vector<int> m_tris;
    std::vector<unsigned char> m_triAreas;
};

// Converts world sizes to whole cells, rounding against the agent: height and radius go up, climb
// goes down, so rounding opens no gap or step the agent cannot take. The defaults with 0.1 cells
// and 0.05 cell height give a height of 36, a climb of 8 and a radius of 4.
rcConfig BaseConfig(const NavMeshSettings& s, float cs, float ch, glm::vec3 min, glm::vec3 max) {
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas in cells: a region under 64 cells is dropped as an island, and one under 400 is merged
    // into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.tileSize = s.tileSize;
    // Erosion eats one radius in from the grid's outer edge, so the margin must be wider than
    // that; 3 cells are spare. A radius of 4 gives a border of 7 and a grid of 128 + 14 = 142
    // cells a side.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = 6.0f * cs;
    cfg.detailSampleMaxError = 1.0f * ch;
    // One unit of room below and above, so a perfectly flat floor still has a height range to
    // rasterise into.
    cfg.bmin[1] = min.y - 1.0f;
    cfg.bmax[1] = max.y + 1.0f;
    return cfg;
}

}  // namespace

NavMeshSettings NavMeshSettings::FromJson(const Json& navmesh) {
    NavMeshSettings s;
    if (!navmesh.is_object()) return s;
    ReadPositive(navmesh, "agentRadius", s.agentRadius, 0.01, 5);
    ReadPositive(navmesh, "agentHeight", s.agentHeight, 0.01, 20);
    ReadPositive(navmesh, "agentMaxClimb", s.agentMaxClimb, 0.001, 10);
    ReadPositive(navmesh, "agentMaxSlope", s.agentMaxSlope, 0.001, 89);
    ReadPositive(navmesh, "cellSize", s.cellSize, 0.05, 10);
    ReadPositive(navmesh, "cellHeight", s.cellHeight, 0.01, 10);
    // Read through a float because ReadPositive takes one; the cast below drops a fraction, so
    // 100.7 becomes 100.
    float tile = static_cast<float>(s.tileSize);
    ReadPositive(navmesh, "tileSize", tile, 16, 1024);
    s.tileSize = std::clamp(static_cast<int>(tile), 16, 1024);
    s.agentMaxSlope = std::min(s.agentMaxSlope, 89.0f);
    return s;
}

void NavGeometry::AddBox(const glm::mat4& boxToWorld, bool isWalkable) {
    const int base = static_cast<int>(vertices.size() / 3);
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the x side, bit 1 the y side and bit 2 the z side, so corner 5 is (+x,
        // -y, +z). The face table below and AddSolid's up edge rely on this numbering.
        glm::vec4 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f);
        glm::vec3 w = glm::vec3(boxToWorld * local);
        vertices.insert(vertices.end(), {w.x, w.y, w.z});
    }
    // Counter-clockwise seen from outside, as Recast reads an upward face.
    static const int kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3},  // +y
        {0, 1, 5}, {0, 5, 4},  // -y
        {1, 3, 7}, {1, 7, 5},  // +x
        {0, 4, 6}, {0, 6, 2},  // -x
        {4, 5, 7}, {4, 7, 6},  // +z
        {0, 2, 3}, {0, 3, 1},  // -z
    };
    // A mirroring scale turns the faces inside out: flip them back.
    const bool mirrored = glm::determinant(glm::mat3(boxToWorld)) < 0;
    for (auto& f : kFaces) {
        triangles.push_back(base + f[0]);
        triangles.push_back(base + (mirrored ? f[2] : f[1]));
        triangles.push_back(base + (mirrored ? f[1] : f[2]));
        walkable.push_back(isWalkable ? 1 : 0);
    }
    AddSolid(base, isWalkable);
}

// The floor inside a box is no floor. A walkable box keeps its top; one that is tilted (a
// ramp) keeps everything, as its top is not level.
void NavGeometry::AddSolid(int base, bool isWalkable) {
    glm::vec3 corners[8];
    float minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 8; ++i) {
        const float* v = &vertices[static_cast<size_t>(base + i) * 3];
        corners[i] = {v[0], v[1], v[2]};
        minY = std::min(minY, v[1]);
        maxY = std::max(maxY, v[1]);
    }
    if (isWalkable) {
        // Corner 0 to corner 2 is the box's own y edge, so this must run before the sort below
        // reorders the corners. 0.999 allows a tilt of about 2.5 degrees before the box counts as
        // a ramp.
        const glm::vec3 up = glm::normalize(corners[2] - corners[0]);
        if (up.y < 0.999f) return;
        // Stops half a unit short of the top so that the walkable top survives: a box from 0 to 2
        // clears floor up to 1.5. One no taller than 0.5 has nothing left to clear and adds no
        // solid.
        maxY -= 0.5f;
        if (maxY <= minY) return;
    }
    // Convex hull of the corners seen from above (monotone chain).
    std::sort(std::begin(corners), std::end(corners),
              [](glm::vec3 a, glm::vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    // Twice the signed area of the triangle o, a, b in the x-z plane. Zero means the points are in
    // line or coincide, and the hull drops the middle one in that case.
    auto cross = [](glm::vec3 o, glm::vec3 a, glm::vec3 b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<glm::vec3> hull;
    // The first pass runs along the sorted corners for one side of the hull, the second runs back
    // for the other. Each drops its last point, as the other pass starts with it. For an unrotated
    // box the top and bottom corners coincide from above, and the hull keeps four points.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 p = corners[pass == 0 ? k : 7 - k];
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
    }
    // A box seen edge-on or scaled flat has no area from above, so there is no floor inside it to
    // clear.
    if (hull.size() < 3) return;
    Solid solid;
    for (glm::vec3 p : hull) solid.footprint.insert(solid.footprint.end(), {p.x, minY, p.z});
    solid.minY = minY;
    solid.maxY = maxY;
    solids.push_back(std::move(solid));
}

// With no vertices, min stays at +infinity and max at -infinity; Build checks for empty geometry
// before it calls this.
void NavGeometry::Bounds(glm::vec3& min, glm::vec3& max) const {
    min = glm::vec3(INFINITY);
    max = glm::vec3(-INFINITY);
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        glm::vec3 p(vertices[i], vertices[i + 1], vertices[i + 2]);
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

NavMesh::NavMesh() : m_filter(std::make_unique<dtQueryFilter>()) {
    m_filter->setIncludeFlags(kWalkFlag);
    m_filter->setExcludeFlags(0);
}

NavMesh::~NavMesh() { Clear(); }

void NavMesh::Clear() {
    // The query points into the mesh, so it goes first. Both calls accept null, which lets Build
    // use Clear on its half-built failure paths.
    dtFreeNavMeshQuery(m_query);
    dtFreeNavMesh(m_mesh);
    m_query = nullptr;
    m_mesh = nullptr;
    m_tileCount = 0;
}

bool NavMesh::Build(const NavGeometry& geometry, const NavMeshSettings& settings) {
    Clear();
    // Kept even if the build fails; the snapping distances of later queries come from here.
    m_settings = settings;
    if (geometry.empty()) return false;
    glm::vec3 min, max;
    geometry.Bounds(min, max);

    const float extent = std::max(max.x - min.x, max.z - min.z);
    // Must precede the tile arithmetic, where casting an infinite or NaN size to int would be
    // undefined.
    if (!std::isfinite(extent) || !std::isfinite(max.y - min.y)) {
        Log::Warning("the navmesh floor reaches past a float's range; no navmesh built");
        return false;
    }
    // The smallest cell that keeps the longer side within kMaxGridCells. A 400 unit level gives
    // 400 / 2048, about 0.195: automatic sizing takes that over 0.1, and a requested 0.05 is
    // raised to it with a warning.
    const float coarsest = extent / static_cast<float>(NavMeshSettings::kMaxGridCells);
    m_cellSize = settings.cellSize > 0 ? settings.cellSize : std::max(0.1f, coarsest);
    if (m_cellSize < coarsest) {
        Log::Warning("settings.navmesh.cellSize: " + std::to_string(m_cellSize) + " makes a grid of more than " +
                     std::to_string(NavMeshSettings::kMaxGridCells) + " cells a side for this level; using " +
                     std::to_string(coarsest));
        m_cellSize = coarsest;
    }
    const float ch = settings.cellHeight > 0 ? settings.cellHeight : m_cellSize * 0.5f;
    const rcConfig cfg = BaseConfig(settings, m_cellSize, ch, min, max);

    const float tileWorld = static_cast<float>(cfg.tileSize) * m_cellSize;
    // At least one tile even if the level has no extent on an axis. With 400 units a side and
    // cells of 0.195, a tile of 128 cells spans 25 units, giving 16 x 16 tiles.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((max.x - min.x) / tileWorld)));
    const int tilesY = std::max(1, static_cast<int>(std::ceil((max.z - min.z) / tileWorld)));
    // Tiles and polygons share one budget: 256 tiles take 8 bits, leaving 14, or 16384 polygons a
    // tile. The cap of 14 leaves at least 8 bits, or 256 polygons.
    const int tileBits = std::min(CeilLog2(static_cast<unsigned>(tilesX * tilesY)), 14);
    const int polyBits = kPolyRefBits - tileBits;

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.orig[0] = min.x;
    params.orig[1] = min.y;
    params.orig[2] = min.z;
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    m_mesh = dtAllocNavMesh();
    if (!m_mesh || dtStatusFailed(m_mesh->init(&params))) {
        Clear();
        return false;
    }

    // Tiles are independent: build them on a few threads, add them here.
    std::vector<TileData> tiles(static_cast<size_t>(tilesX * tilesY));
    // Hands each tile index to exactly one thread. A thread writes only to the slots it drew, so
    // the vector needs no lock as long as it is not resized.
    std::atomic<int> next{0};
    auto work = [&] {
        TileBuilder builder(geometry, cfg, min, tileWorld);
        for (int i = next++; i < static_cast<int>(tiles.size()); i = next++) {
            // Tiles are numbered row by row: with 16 a row, index 35 is tile x 3, y 2.
            tiles[static_cast<size_t>(i)] = builder.Build(i % tilesX, i / tilesX, params.maxPolys);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    const int threadCount = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                       std::min(8, static_cast<int>(tiles.size())));
    std::vector<std::thread> threads;
    for (int i = 1; i < threadCount; ++i) threads.emplace_back(work);
    // The calling thread works too, which is why the loop above starts at 1.
    work();
    // The workers hold references to locals of this function, and the tiles are complete only once
    // all have joined.
    for (auto& t : threads) t.join();

    for (auto& tile : tiles) {
        if (!tile.data) continue;
        // With DT_TILE_FREE_DATA the mesh owns the block once it is added; if adding fails, it is
        // still ours to free.
        if (dtStatusFailed(m_mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(tile.data);
            continue;
        }
        ++m_tileCount;
    }
    if (m_tileCount == 0) {
        Clear();
        return false;
    }
    m_query = dtAllocNavMeshQuery();
    if (!m_query || dtStatusFailed(m_query->init(m_mesh, kQueryNodes))) {
        Clear();
        return false;
    }
    return true;
}

// Half sizes of the first search box: with the default agent and 0.1 cells, 0.9 to each side and
// 1.8 up and down.
glm::vec3 NavMesh::SnapExtents() const {
    return {m_settings.agentRadius * 2 + m_cellSize, m_settings.agentHeight, m_settings.agentRadius * 2 + m_cellSize};
}

unsigned int NavMesh::FindPoly(glm::vec3 p, glm::vec3 extents, glm::vec3& onMesh) const {
    if (!m_query) return 0;
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a reference of 0 when the box holds no polygon, so both are
    // checked. onMesh is left as it was in that case.
    if (dtStatusFailed(m_query->findNearestPoly(&p.x, &extents.x, m_filter.get(), &ref, nearest)) || ref == 0) return 0;
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return ref;
}

bool NavMesh::NearestPointWithin(glm::vec3 p, glm::vec3 extents, glm::vec3& onMesh) const {
    return FindPoly(p, extents, onMesh) != 0;
}

unsigned int NavMesh::NearestRef(glm::vec3 p, glm::vec3& onMesh) const {
    const glm::vec3 near = SnapExtents();
    // Tries the small box first, so a nearby point stays cheap and wider ones are searched only on
    // a miss. With the defaults the half width goes 0.9, 7.2, 57.6.
    for (float scale : {1.0f, 8.0f, 64.0f}) {
        if (dtPolyRef ref = FindPoly(p, near * scale, onMesh)) return ref;
    }
    return 0;
}

unsigned int NavMesh::ReachableGoal(glm::vec3 from, glm::vec3 to, glm::vec3& goal) const {
    glm::vec3 end;
    const dtPolyRef endRef = NearestRef(to, end);
    return endRef ? ReachableGoal(from, end, endRef, goal) : 0;
}

unsigned int NavMesh::ReachableGoal(glm::vec3 from, glm::vec3 end, unsigned int endRef, glm::vec3& goal) const {
    glm::vec3 start;
    const dtPolyRef startRef = NearestRef(from, start);
    if (!startRef || !endRef) return 0;
    std::vector<dtPolyRef>& polys = m_pathPolys;
    polys.resize(kMaxPathPolys);
    int polyCount = 0;
    if (dtStatusFailed(m_query->findPath(startRef, endRef, &start.x, &end.x, m_filter.get(), polys.data(), &polyCount,
                                         kMaxPathPolys)) ||
        polyCount == 0)
        return 0;
    // If the end cannot be reached, Detour still succeeds with a path to the closest node it
    // visited, so the last polygon tells whether the goal was met.
    dtPolyRef best = polys[static_cast<size_t>(polyCount - 1)];
    goal = end;
    if (best == endRef) return best;
    // A partial search ends near the goal, not always nearest: look round it for a closer
    // polygon of the same reachable floor.
    m_query->closestPointOnPoly(best, &end.x, &goal.x, nullptr);
    // A closer point must lie within the distance already achieved, so a circle of that size
    // around the goal is enough; one cell is added as slack. The search spreads from best across
    // linked polygons, so what it finds is connected to the start.
    const float reach = glm::distance(goal, end) + m_cellSize;
    std::vector<dtPolyRef>& around = m_aroundPolys;
    around.resize(kMaxPathPolys);
    int aroundCount = 0;
    m_query->findPolysAroundCircle(best, &end.x, reach, m_filter.get(), around.data(), nullptr, nullptr, &aroundCount,
                                   kMaxPathPolys);
    for (int i = 0; i < aroundCount; ++i) {
        glm::vec3 closest;
        m_query->closestPointOnPoly(around[static_cast<size_t>(i)], &end.x, &closest.x, nullptr);
        if (glm::distance(closest, end) < glm::distance(goal, end)) {
            goal = closest;
            best = around[static_cast<size_t>(i)];
        }
    }
    return best;
}

std::vector<glm::vec3> NavMesh::FindPath(glm::vec3 from, glm::vec3 to) const {
    std::vector<glm::vec3> corners;
    glm::vec3 start, end;
    const dtPolyRef startRef = NearestRef(from, start);
    // Swaps the wanted goal for one that can be reached, so the search below has a polygon of the
    // same connected floor as its end.
    const dtPolyRef endRef = startRef ? ReachableGoal(from, to, end) : 0;
    if (!startRef || !endRef) return corners;

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int polyCount = 0;
    if (dtStatusFailed(m_query->findPath(startRef, endRef, &start.x, &end.x, m_filter.get(), polys.data(), &polyCount,
                                         kMaxPathPolys)) ||
        polyCount == 0)
        return corners;
    std::vector<float> verts(kMaxCorners * 3);
    // Stays 0 if no straight path comes out, and the result is then an empty list.
    int cornerCount = 0;
    m_query->findStraightPath(&start.x, &end.x, polys.data(), polyCount, verts.data(), nullptr, nullptr, &cornerCount,
                              kMaxCorners);
    for (int i = 0; i < cornerCount; ++i) {
        corners.emplace_back(verts[static_cast<size_t>(i) * 3], verts[static_cast<size_t>(i) * 3 + 1],
                             verts[static_cast<size_t>(i) * 3 + 2]);
    }
    return corners;
}

bool NavMesh::IsReachable(glm::vec3 from, glm::vec3 to) const {
    glm::vec3 start, end;
    // A tighter box than SnapExtents and no widening, 0.5 to each side with the defaults, so a
    // point well off the mesh counts as unreachable and is not pulled onto it.
    const glm::vec3 near(m_settings.agentRadius + m_cellSize, m_settings.agentHeight,
                         m_settings.agentRadius + m_cellSize);
    const dtPolyRef startRef = FindPoly(from, near, start);
    const dtPolyRef endRef = FindPoly(to, near, end);
    if (!startRef || !endRef) return false;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int polyCount = 0;
    const dtStatus status =
        m_query->findPath(startRef, endRef, &start.x, &end.x, m_filter.get(), polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    // A partial path is a success to Detour, so only arriving at endRef proves the connection.
    return polys[static_cast<size_t>(polyCount - 1)] == endRef;
}

std::vector<NavEdge> NavMesh::DebugEdges() const {
    std::vector<NavEdge> edges;
    if (!m_mesh) return edges;
    const dtNavMesh& mesh = *m_mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // getTile returns a slot whether or not it is filled; an empty one has no header.
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            for (int j = 0; j < poly.vertCount; ++j) {
                // neis is 0 for an edge with no neighbour and a polygon number for one within the
                // tile. Edges on the tile border carry DT_EXT_LINK instead, which says only that a
                // neighbour may exist, so the links are searched for them.
                bool linked = poly.neis[j] != 0 && !(poly.neis[j] & DT_EXT_LINK);
                // A tile-border edge is inner when a neighbouring tile links to it.
                for (unsigned k = poly.firstLink; !linked && k != DT_NULL_LINK; k = tile->links[k].next) {
                    linked = tile->links[k].edge == j;
                }
                if (linked) continue;
                const float* a = &tile->verts[poly.verts[j] * 3];
                // The modulo joins the last vertex back to the first, closing the outline.
                const float* b = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
                edges.push_back({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}});
            }
        }
    }
    return edges;
}

}  // namespace engine
