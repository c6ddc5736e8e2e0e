// Exact ray and point tests against boxes, spheres and capsules, in the shape's own frame.
#include "engine/physics/ColliderShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {
namespace {

constexpr float kNoHit = std::numeric_limits<float>::infinity();

// First entry of a ray from outside into a sphere at the local origin, or kNoHit.
float EnterSphere(glm::vec3 origin, glm::vec3 direction, float radius) {
    float b = glm::dot(origin, direction);
    float c = glm::dot(origin, origin) - radius * radius;
    float disc = b * b - c;
    if (disc < 0) return kNoHit;
    float t = -b - std::sqrt(disc);
    return t >= 0 ? t : kNoHit;
}

// First entry through the side of a y-axis cylinder spanning -halfHeight..halfHeight.
float EnterCylinderSide(glm::vec3 origin, glm::vec3 direction, float radius, float halfHeight) {
    float a = direction.x * direction.x + direction.z * direction.z;
    if (a < 1e-12f) return kNoHit;  // along the axis: only the caps can be met
    float b = origin.x * direction.x + origin.z * direction.z;
    float c = origin.x * origin.x + origin.z * origin.z - radius * radius;
    float disc = b * b - a * c;
    if (disc < 0) return kNoHit;
    float t = (-b - std::sqrt(disc)) / a;
    if (t < 0) return kNoHit;
    float y = origin.y + t * direction.y;
    return std::abs(y) <= halfHeight ? t : kNoHit;
}

bool RayBox(glm::vec3 origin, glm::vec3 direction, glm::vec3 half, float& distance, glm::vec3& normal) {
    float enter = -kNoHit;
    float leave = kNoHit;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(direction[i]) < 1e-12f) {
            if (std::abs(origin[i]) > half[i]) return false;  // parallel to the slab and outside it
            continue;
        }
        float t0 = (-half[i] - origin[i]) / direction[i];
        float t1 = (half[i] - origin[i]) / direction[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
        }
        leave = std::min(leave, t1);
    }
    if (enterAxis < 0 || enter > leave || enter < 0) return false;
    distance = enter;
    normal = glm::vec3(0);
    normal[enterAxis] = direction[enterAxis] > 0 ? -1.0f : 1.0f;
    return true;
}

}  // namespace

bool ColliderShape::Contains(glm::vec3 point) const {
    glm::vec3 local = glm::conjugate(rotation) * (point - center);
    switch (kind) {
    case Kind::Box:
        return std::abs(local.x) < halfExtents.x && std::abs(local.y) < halfExtents.y &&
               std::abs(local.z) < halfExtents.z;
    case Kind::Sphere: return glm::dot(local, local) < radius * radius;
    case Kind::Capsule: {
        glm::vec3 nearest{0, glm::clamp(local.y, -halfHeight, halfHeight), 0};
        glm::vec3 d = local - nearest;
        return glm::dot(d, d) < radius * radius;
    }
    }
    return false;
}

bool ColliderShape::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, float& distance,
                            glm::vec3& normal) const {
    if (Contains(origin)) return false;
    return RaycastFromOutside(origin, direction, maxDistance, distance, normal);
}

bool ColliderShape::RaycastFromOutside(glm::vec3 origin, glm::vec3 direction, float maxDistance, float& distance,
                                       glm::vec3& normal) const {
    glm::quat toLocal = glm::conjugate(rotation);
    glm::vec3 o = toLocal * (origin - center);
    glm::vec3 d = toLocal * direction;

    float t = kNoHit;
    glm::vec3 localNormal{0};
    switch (kind) {
    case Kind::Box:
        if (!RayBox(o, d, halfExtents, t, localNormal)) return false;
        break;
    case Kind::Sphere:
        t = EnterSphere(o, d, radius);
        if (t == kNoHit) return false;
        localNormal = glm::normalize(o + d * t);
        break;
    case Kind::Capsule: {
        // The capsule is the union of its side and its two end spheres: the first entry into
        // any of them is the entry into the capsule.
        glm::vec3 top{0, halfHeight, 0};
        t = std::min({EnterCylinderSide(o, d, radius, halfHeight), EnterSphere(o - top, d, radius),
                      EnterSphere(o + top, d, radius)});
        if (t == kNoHit) return false;
        glm::vec3 p = o + d * t;
        localNormal = glm::normalize(p - glm::vec3(0, glm::clamp(p.y, -halfHeight, halfHeight), 0));
        break;
    }
    }
    if (t > maxDistance) return false;
    distance = t;
    normal = rotation * localNormal;
    return true;
}

}  // namespace engine
