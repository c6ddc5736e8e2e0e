// The seven sight rays a guard's detector casts every frame from its eye point: straight
// ahead, then three to the right and three to the left, densest around the facing.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace guards {

constexpr int kSightRays = 7;

// The eye point and the seven directions, ray 1 to 7, from the eye's current pose.
inline glm::vec3 SightFanOrigin(const engine::Transform& eye, float height) {
    return eye.position() + glm::vec3(0, 1, 0) * height;
}
inline void SightFanDirections(const engine::Transform& eye, glm::vec3 (&directions)[kSightRays]) {
    const glm::vec3 f = eye.forward();
    const glm::vec3 r = eye.right();
    directions[0] = f;
    directions[1] = glm::normalize(f + r);
    directions[2] = glm::normalize(f + r / 2.0f);
    directions[3] = glm::normalize(f + r / 4.0f);
    directions[4] = glm::normalize(f - r);
    directions[5] = glm::normalize(f - r / 2.0f);
    directions[6] = glm::normalize(f - r / 4.0f);
}

// Casts ray 1 to 7 in order and calls seen(rayNumber) for each whose nearest hit is the
// player; every ray is cast even after one has seen. Each ray is drawn green for the frame.
template <class Seen>
void CastSightFan(const engine::Transform& eye, float height, float sightDist, Seen seen) {
    const glm::vec3 origin = SightFanOrigin(eye, height);
    glm::vec3 directions[kSightRays];
    SightFanDirections(eye, directions);
    const glm::vec4 green{0, 1, 0, 1};
    for (const glm::vec3& d : directions) engine::Physics::DrawLine(origin, origin + d * sightDist, green);
    engine::FanRay rays[kSightRays];
    for (int ray = 0; ray < kSightRays; ++ray) rays[ray] = {directions[ray], sightDist};
    engine::RaycastHit hits[kSightRays];
    engine::Physics::RaycastFan(origin, rays, hits);
    for (int ray = 0; ray < kSightRays; ++ray) {
        if (!hits[ray].collider) continue;
        if (!hits[ray].gameObject().CompareTag("Player")) continue;
        seen(ray + 1);
    }
}

}  // namespace guards
