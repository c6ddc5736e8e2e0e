// Physics: colliders (box, sphere, y-axis capsule, character controller) that follow their
// objects, ray and line casts against them, trigger volumes that tell both objects' behaviours
// when something enters, stays in and leaves them, and debug lines for the renderer. It stands
// on Bullet's collision world (no dynamics); each Engine owns one PhysicsWorld.
//
// Ray and line casts:
//   - return the nearest hit: point, distance from the start, surface normal, collider (and so
//     its object and tag);
//   - skip colliders on objects of the IgnoreRaycast layer;
//   - never hit trigger volumes;
//   - never hit a collider that contains the start point (an eye inside its own body's capsule);
//   - hit what lies at most maxDistance (a line cast: the line's length) from the start.
//
// Triggers, once per physics step after every FixedUpdate, for each trigger volume and each
// other collider (trigger or not, moving or static) whose shapes overlap:
//   - OnTriggerEnter on the first step of the overlap, OnTriggerStay on every step of it (the
//     first too), OnTriggerExit on the first step without it;
//   - a collider that is disabled or whose object is deactivated leaves its overlaps: exit comes
//     at the next step; a destroyed collider's exits reach the other side as it is destroyed,
//     while it can still be read;
//   - every behaviour of each active object hears it, enabled or not, with the other collider.
#pragma once

#include <span>

#include <glm/glm.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

struct RaycastHit {
    glm::vec3 point{0};
    float distance = 0;
    glm::vec3 normal{0};
    Collider* collider = nullptr;

    GameObject& gameObject() const { return collider->gameObject(); }
    Transform& transform() const { return collider->transform(); }
};

// One ray of a fan cast from a shared origin.
struct FanRay {
    glm::vec3 direction{0};  // need not be unit length; a zero direction misses
    float maxDistance = 0;
};

// A line the renderer draws for the current frame only.
struct DebugLine {
    glm::vec3 from{0};
    glm::vec3 to{0};
    glm::vec4 colour{1};
};

// The current engine's physics world; with no engine every cast misses and lines are dropped.
class Physics {
public:
    // direction need not be unit length; a zero direction misses.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit);
    static bool Linecast(glm::vec3 from, glm::vec3 to, RaycastHit& hit);
    // Rays from one origin, each answered as Raycast answers it alone; a miss leaves its hit's
    // collider null. What lies round the origin is gathered once for the whole fan.
    static void RaycastFan(glm::vec3 origin, std::span<const FanRay> rays, std::span<RaycastHit> hits);
    // Lines from one point to each end, each answered as Linecast answers it alone.
    static void LinecastFan(glm::vec3 from, std::span<const glm::vec3> ends, std::span<RaycastHit> hits);
    static void DrawLine(glm::vec3 from, glm::vec3 to, glm::vec4 colour);
    // Casts bring moved colliders up to date at the start of each frame phase; this does it now.
    static void SyncTransforms();
};

}  // namespace engine
