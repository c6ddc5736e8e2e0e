// The vision cones' sector: layout, pose comparison and cut-backs.
#include "game/guards/VisionSector.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/norm.hpp>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/view/MeshFilter.h"

namespace guards {

namespace {
// Lays out a flat fan of triangles and later shortens its rim where physics lines from the centre
// hit something. BuildSector comes first: the caller keeps a copy of its vertices and texture
// coordinates, and CutSector measures every cut from that copy, never from the last cut result.
// TakeMovedPose tells the caller when a new cut is due. Both mesh writers finish a change with
// MarkChanged.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr glm::vec3 kUp{0, 1, 0};

// The rim's world points and what each line from the centre meets, reused by every cut-back.
struct RimLines {
    // Scratch space shared by all cones: each CutSector call overwrites it, so nothing in it may
    // be kept between calls, and calls must not overlap. Entry k - 1 belongs to rim vertex k.
    std::vector<glm::vec3> ends;
    std::vector<engine::RaycastHit> hits;
} s_rim;
}  // namespace

glm::vec2 SectorUV(glm::vec3 local, int rango) {
    // With rango 5 the point (5, 0, 0) maps to (1, 0.5), and the centre to (0.5, 0.5).
    const float size = 2.0f * static_cast<float>(rango);
    const float r = static_cast<float>(rango);
    return {(local.x + r) / size, (local.z + r) / size};
}

void BuildSector(int angulo, int rango, engine::MeshFilter& mesh) {
    mesh.vertices.clear();
    mesh.normals.clear();
    mesh.uv.clear();
    mesh.triangles.clear();
    std::vector<glm::vec2>& uv = mesh.uv;
    if (angulo >= 1 && rango >= 1) {
        mesh.vertices.emplace_back(0, 0, 0);
        uv.emplace_back(0.5f, 0.5f);
        const float r = static_cast<float>(rango);
        // The last rim vertex lies at angulo - 1 degrees: 45 gives rim vertices at 0 to 44, so 46
        // vertices with the centre and 44 triangles. An angulo of 1 gives no triangle.
        for (int a = 0; a < angulo; ++a) {
            const float radians = static_cast<float>(a) * kDegreesToRadians;
            const glm::vec3 rim{r * std::cos(radians), 0, r * std::sin(radians)};
            mesh.vertices.push_back(rim);
            uv.push_back(SectorUV(rim, rango));
        }
        mesh.normals.assign(mesh.vertices.size(), kUp);
        const int32_t count = static_cast<int32_t>(mesh.vertices.size());
        for (int32_t k = 1; k <= count - 2; ++k) {
            mesh.triangles.push_back(k + 1);
            mesh.triangles.push_back(k);
            mesh.triangles.push_back(0);
        }
    }
    mesh.MarkChanged();
}

bool SameVector(glm::vec3 a, glm::vec3 b) { return glm::length2(a - b) < 1e-10f; }

// For unit quaternions the dot product is the cosine of half the turn between them, so turns below
// about 0.16 degrees count as the same. An all-zero cached rotation gives 0 and never matches.
bool SameRotation(glm::quat a, glm::quat b) { return glm::dot(a, b) > 0.999999f; }

bool TakeMovedPose(const engine::Transform& cone, glm::vec3& oldPosition, glm::quat& oldRotation, glm::vec3& oldScale) {
    const glm::vec3 position = cone.position();
    const glm::quat rotation = cone.rotation();
    const glm::vec3 scale = cone.localScale();
    // The cache is left alone when nothing counts as moved, so slow drift adds up against the last
    // accepted pose until it passes a threshold.
    if (SameVector(position, oldPosition) && SameRotation(rotation, oldRotation) && SameVector(scale, oldScale)) {
        return false;
    }
    oldPosition = position;
    oldRotation = rotation;
    oldScale = scale;
    return true;
}

void CutSector(const engine::Transform& cone, const std::vector<glm::vec3>& initialPosition,
               const std::vector<glm::vec2>& initialUV, int rango, engine::MeshFilter& mesh) {
    // The holder may show another cone's mesh; only vertices this layout knows are recomputed.
    const size_t count = std::min({mesh.vertices.size(), initialPosition.size(), initialUV.size()});
    std::vector<glm::vec2>& uv = mesh.uv;
    uv.resize(mesh.vertices.size());
    mesh.normals.resize(mesh.vertices.size(), kUp);
    // Must come before the count - 1 sizes below, which would wrap around at zero.
    if (count == 0) return;
    const glm::mat4 toWorld = cone.localToWorldMatrix();
    const glm::vec3 centre = glm::vec3(toWorld * glm::vec4(initialPosition[0], 1));
    mesh.vertices[0] = glm::vec3(0);
    uv[0] = initialUV[0];
    s_rim.ends.resize(count - 1);
    s_rim.hits.resize(count - 1);
    for (size_t k = 1; k < count; ++k) s_rim.ends[k - 1] = glm::vec3(toWorld * glm::vec4(initialPosition[k], 1));
    engine::Physics::LinecastFan(centre, s_rim.ends, s_rim.hits);
    // Back to the cone's space only when a line was cut: a cone in the open has no need of it.
    glm::mat4 toLocal(1);
    bool haveToLocal = false;
    for (size_t k = 1; k < count; ++k) {
        const engine::RaycastHit& hit = s_rim.hits[k - 1];
        if (hit.collider) {
            if (!haveToLocal) {
                toLocal = glm::inverse(toWorld);
                haveToLocal = true;
            }
            // The texture coordinate is taken anew from the cut point, so the texture is cropped
            // at the obstacle instead of squeezed.
            const glm::vec3 local = glm::vec3(toLocal * glm::vec4(hit.point, 1));
            mesh.vertices[k] = local;
            uv[k] = SectorUV(local, rango);
        } else {
            // Restoring the uncut vertex lets the cone reach out again once the obstacle is gone.
            mesh.vertices[k] = initialPosition[k];
            uv[k] = initialUV[k];
        }
    }
    mesh.MarkChanged();
}

}  // namespace guards
