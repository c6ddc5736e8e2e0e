// The static facade over the current engine's physics world.
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// A miss leaves hit untouched, so callers must go by the return value and not by hit.collider.
bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world && world->Raycast(origin, direction, maxDistance, hit);
}

bool Physics::Linecast(glm::vec3 from, glm::vec3 to, RaycastHit& hit) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world && world->Linecast(from, to, hit);
}

// With a world, hits needs at least one slot per ray, since answers are written at the ray's own
// index.
void Physics::RaycastFan(glm::vec3 origin, std::span<const FanRay> rays, std::span<RaycastHit> hits) {
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        world->RaycastFan(origin, rays, hits);
        return;
    }
    // Clearing the slots makes each collider null, so results from an earlier fan are not taken
    // for hits.
    for (size_t i = 0; i < rays.size() && i < hits.size(); ++i) hits[i] = RaycastHit{};
}

void Physics::LinecastFan(glm::vec3 from, std::span<const glm::vec3> ends, std::span<RaycastHit> hits) {
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        world->LinecastFan(from, ends, hits);
        return;
    }
    for (size_t i = 0; i < ends.size() && i < hits.size(); ++i) hits[i] = RaycastHit{};
}

void Physics::DrawLine(glm::vec3 from, glm::vec3 to, glm::vec4 colour) {
    // Lines collect in the world until its EndFrame clears them.
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->DrawLine(from, to, colour);
}

void Physics::SyncTransforms() {
    // Checks each collider in the world even when nothing is flagged stale; unchanged ones return
    // early.
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->SyncTransforms();
}

}  // namespace engine
