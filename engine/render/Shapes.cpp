// Procedural shape meshes.
#include "engine/render/Shapes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

// A flat rectangle from corner along u and v (counter-clockwise round n), cut into cellsU x
// cellsV quads so per-vertex lighting has points to work with.
void AddGrid(MeshData& m, glm::vec3 corner, glm::vec3 u, glm::vec3 v, glm::vec3 n, int cellsU, int cellsV) {
    // New indices count from the vertices already in the mesh, so MakeBox can append six faces to
    // one MeshData.
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= cellsV; ++j) {
        for (int i = 0; i <= cellsU; ++i) {
            float s = static_cast<float>(i) / static_cast<float>(cellsU);
            float t = static_cast<float>(j) / static_cast<float>(cellsV);
            m.vertices.push_back({corner + u * s + v * t, n});
        }
    }
    // A row has one vertex more than it has cells. A 2 x 1 grid has 6 vertices and a stride of 3,
    // so its first cell joins 0, 1, 4 and 3.
    auto stride = static_cast<uint32_t>(cellsU + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(cellsV); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(cellsU); ++i) {
            uint32_t a = base + j * stride + i, b = a + 1, c = b + stride, d = a + stride;
            // Both triangles go along u, then v. They face n only when cross(u, v) points the same
            // way as n, which the caller must see to.
            m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    }
}

// A surface of revolution around y: profile points (radius, y) from top to bottom with their
// normals' (outward, up) parts.
MeshData Revolve(const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int slices) {
    MeshData m;
    int rows = static_cast<int>(profile.size());
    for (int i = 0; i < rows; ++i) {
        // The last column repeats the first at a full turn, so a row holds slices + 1 vertices and
        // the quads close without wrapping their indices.
        for (int s = 0; s <= slices; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(slices);
            glm::vec3 around{std::sin(a), 0, std::cos(a)};
            // Exact zeros at the poles keep their slivers truly empty.
            float radius = std::abs(profile[i].x) < 1e-5f ? 0.0f : profile[i].x;
            glm::vec3 p = around * radius + glm::vec3(0, profile[i].y, 0);
            // The profile normal need not be of unit length, but (0, 0) would make normalize
            // divide by zero.
            glm::vec3 n = glm::normalize(around * normals[i].x + glm::vec3(0, normals[i].y, 0));
            m.vertices.push_back({p, n});
        }
    }
    auto stride = static_cast<uint32_t>(slices + 1);
    // Written as i + 1 < rows because rows - 1 would wrap round in unsigned arithmetic for an
    // empty profile.
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(rows); ++i) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // a is above c; going round s turns from +z towards +x.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
    return m;
}

// A fan round a centre vertex. The rim gets vertices of its own, since the wall's vertices at the
// same places carry outward normals and sharing them would smooth the edge away.
void AddDisc(MeshData& m, float y, float radius, bool up, int slices) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    glm::vec3 n{0, up ? 1 : -1, 0};
    m.vertices.push_back({{0, y, 0}, n});
    for (int s = 0; s <= slices; ++s) {
        float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(slices);
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius}, n});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        // The rim runs from +z towards +x, which is counter-clockwise seen from above, so a disc
        // facing down swaps two corners.
        if (up) {
            m.indices.insert(m.indices.end(), {centre, a, b});
        } else {
            m.indices.insert(m.indices.end(), {centre, b, a});
        }
    }
}

}  // namespace

MeshData MakeBox(glm::ivec3 cells) {
    MeshData m;
    // AddGrid divides by the cell counts, so zero or less becomes 1.
    cells = glm::max(cells, glm::ivec3(1));
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            glm::vec3 n(0), u(0), v(0);
            n[axis] = static_cast<float>(sign);
            // Axes taken in cyclic order give cross(u, v) = +axis; the swap below turns it round
            // for the negative face. For +x, u is y and v is z; for -x, u is z and v is y.
            // Indexing cells by the swapped axes keeps each count with its own direction.
            int uAxis = (axis + 1) % 3, vAxis = (axis + 2) % 3;
            if (sign < 0) std::swap(uAxis, vAxis);
            u[uAxis] = 1;
            v[vAxis] = 1;
            glm::vec3 c = n * h;
            AddGrid(m, c - u * h - v * h, u, v, n, cells[uAxis], cells[vAxis]);
        }
    }
    return m;
}

MeshData MakeSphere(int slices, int stacks) {
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= stacks; ++i) {
        float phi = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(stacks);
        // On a unit circle the direction from the centre is also the normal, so one vector serves
        // both; halving it gives a sphere 1 across. Both slices and stacks are divisors and must
        // be above zero.
        glm::vec2 n{std::sin(phi), std::cos(phi)};
        profile.push_back(n * 0.5f);
        normals.push_back(n);
    }
    return Revolve(profile, normals, slices);
}

MeshData MakeCapsule(float height, int slices, int stacks) {
    const float r = 0.5f;
    // How far each half sphere's centre lies from the middle: 0.5 for a height of 2, so the top is
    // at 1. A height below 1 gives 0, a plain sphere.
    float half = std::max(height / 2 - r, 0.0f);
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= stacks; ++i) {
        float phi = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(stacks);
        glm::vec2 n{std::sin(phi), std::cos(phi)};
        profile.push_back(n * r + glm::vec2(0, half));
        normals.push_back(n);
    }
    // Starts at the equator again, lowered by half. The two equator rows have the same radius and
    // level normals, and the band Revolve puts between them is the tube.
    for (int i = 0; i <= stacks; ++i) {
        float phi = glm::half_pi<float>() * (1 + static_cast<float>(i) / static_cast<float>(stacks));
        glm::vec2 n{std::sin(phi), std::cos(phi)};
        profile.push_back(n * r - glm::vec2(0, half));
        normals.push_back(n);
    }
    return Revolve(profile, normals, slices);
}

MeshData MakeCylinder(int slices) {
    MeshData m = Revolve({{0.5f, 1}, {0.5f, -1}}, {{1, 0}, {1, 0}}, slices);
    AddDisc(m, 1, 0.5f, true, slices);
    AddDisc(m, -1, 0.5f, false, slices);
    return m;
}

MeshData MakePlane(int cellsX, int cellsZ) {
    MeshData m;
    // u is z and v is x because cross(z, x) points up; the cell counts are passed in that order
    // too.
    AddGrid(m, {-0.5f, 0, -0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, std::max(cellsZ, 1), std::max(cellsX, 1));
    return m;
}

glm::ivec3 GridCells(glm::vec3 worldSize, float cellSize, int maxCells) {
    glm::ivec3 cells;
    for (int axis = 0; axis < 3; ++axis) {
        // The small subtraction stops rounding noise from adding a cell: 3.0002 gives 3, not 4.
        // The floor under cellSize avoids dividing by zero.
        float n = std::ceil(std::abs(worldSize[axis]) / std::max(cellSize, 1e-3f) - 1e-3f);
        cells[axis] = std::clamp(static_cast<int>(n), 1, std::max(maxCells, 1));
    }
    return cells;
}

void FlattenMesh(const std::vector<glm::vec3>& vertices, const std::vector<glm::vec3>& normals,
                 const std::vector<glm::vec2>& uv, const std::vector<int32_t>& triangles,
                 std::vector<FlatVertex>& out) {
    out.clear();
    auto count = static_cast<int32_t>(vertices.size());
    bool ownNormals = normals.size() == vertices.size();
    bool ownUv = uv.size() == vertices.size();
    // One or two indices left over at the end are ignored. Adding to i, rather than subtracting
    // from the size, keeps a short list from wrapping round.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        glm::vec3 pa = vertices[a], pb = vertices[b], pc = vertices[c];
        glm::vec3 n = glm::cross(pb - pa, pc - pa);
        float len = glm::length(n);
        // A triangle with next to no area has no usable direction. It is kept, with an upward
        // normal in place of a division by almost zero.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        // Corners are copied out for each triangle, so neighbours can hold different face normals
        // at a shared point.
        for (int32_t k : {a, b, c}) {
            out.push_back({vertices[k], ownNormals ? normals[k] : n, ownUv ? uv[k] : glm::vec2(0)});
        }
    }
}

}  // namespace engine
