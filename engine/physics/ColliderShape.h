// The exact geometry of a collider in world units: a box, sphere or y-axis capsule placed at a
// world centre and rotation, with its object's scale already applied. Ray casts test it
// directly; Bullet gets a matching shape for the broadphase and the trigger overlap tests.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };

    Kind kind = Kind::Box;
    glm::vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;          // sphere, capsule
    float halfHeight = 0;         // capsule: half the length of its axis segment, caps not counted
    glm::vec3 center{0};          // world
    glm::quat rotation{1, 0, 0, 0};

    // Strictly inside: a point on the surface is outside.
    bool Contains(glm::vec3 point) const;
    // Where a ray from outside first meets the surface, within maxDistance. direction is a
    // unit vector. False when the origin lies inside: a ray never hits the shape it starts in.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, float& distance, glm::vec3& normal) const;
    // The same for an origin already known to lie outside (a fan's casts ask that once).
    bool RaycastFromOutside(glm::vec3 origin, glm::vec3 direction, float maxDistance, float& distance,
                            glm::vec3& normal) const;

    bool SameSize(const ColliderShape& other) const {
        return kind == other.kind && halfExtents == other.halfExtents && radius == other.radius &&
               halfHeight == other.halfHeight;
    }
};

}  // namespace engine
