// Procedural shape meshes.
#include "engine/render/Shapes.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {{a, n}, {b, n}, {c, n}, {d, n}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution around y: profile points (radius, y) from top to bottom with their
// normals' (outward, up) parts.
MeshData Revolve(const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int slices) {
    MeshData m;
    int rows = static_cast<int>(profile.size());
    for (int i = 0; i < rows; ++i) {
        for (int s = 0; s <= slices; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(slices);
            glm::vec3 around{std::sin(a), 0, std::cos(a)};
            // Exact zeros at the poles keep their slivers truly empty.
            float radius = std::abs(profile[i].x) < 1e-5f ? 0.0f : profile[i].x;
            glm::vec3 p = around * radius + glm::vec3(0, profile[i].y, 0);
            glm::vec3 n = glm::normalize(around * normals[i].x + glm::vec3(0, normals[i].y, 0));
            m.vertices.push_back({p, n});
        }
    }
    auto stride = static_cast<uint32_t>(slices + 1);
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(rows); ++i) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // a is above c; going round s turns from +z towards +x.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
    return m;
}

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
        if (up) {
            m.indices.insert(m.indices.end(), {centre, a, b});
        } else {
            m.indices.insert(m.indices.end(), {centre, b, a});
        }
    }
}

}  // namespace

MeshData MakeBox() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            glm::vec3 n(0), u(0), v(0);
            n[axis] = static_cast<float>(sign);
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            if (sign < 0) std::swap(u, v);
            glm::vec3 c = n * h;
            AddQuad(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    }
    return m;
}

MeshData MakeSphere(int slices, int stacks) {
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= stacks; ++i) {
        float phi = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(stacks);
        glm::vec2 n{std::sin(phi), std::cos(phi)};
        profile.push_back(n * 0.5f);
        normals.push_back(n);
    }
    return Revolve(profile, normals, slices);
}

MeshData MakeCapsule(float height, int slices, int stacks) {
    const float r = 0.5f;
    float half = std::max(height / 2 - r, 0.0f);
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= stacks; ++i) {
        float phi = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(stacks);
        glm::vec2 n{std::sin(phi), std::cos(phi)};
        profile.push_back(n * r + glm::vec2(0, half));
        normals.push_back(n);
    }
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

MeshData MakePlane() {
    MeshData m;
    AddQuad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

void FlattenMesh(const std::vector<glm::vec3>& vertices, const std::vector<int32_t>& triangles,
                 std::vector<MeshVertex>& out) {
    out.clear();
    auto count = static_cast<int32_t>(vertices.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        glm::vec3 pa = vertices[a], pb = vertices[b], pc = vertices[c];
        glm::vec3 n = glm::cross(pb - pa, pc - pa);
        float len = glm::length(n);
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        out.insert(out.end(), {{pa, n}, {pb, n}, {pc, n}});
    }
}

} // namespace engine
