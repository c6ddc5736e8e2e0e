// Walking a capsule: slide along obstacles in the horizontal move, then fall or stick to the
// ground.
#include "engine/physics/CharacterController.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

TIPTOE_REGISTER(CharacterController) {
    registry.Type<CharacterController>("CharacterController")
        .Base<Collider>("Collider")
        .Field<glm::vec3>("center", &CharacterController::center)
        .Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height);
}

namespace {

constexpr float kGravity = 9.81f;
constexpr float kSkin = 0.01f;       // gap kept to what the capsule touches
constexpr float kGroundSnap = 0.3f;  // a grounded character follows the ground this far down
// One step ends at one surface, so a corner needs several; movement left after the last step is
// dropped.
constexpr int kSlideSteps = 4;

}  // namespace

ColliderShape CharacterController::ScaledShape(glm::vec3 lossyScale) const {
    return ScaledCapsule(radius, height, lossyScale);
}

void CharacterController::SimpleMove(glm::vec3 velocity) {
    float deltaTime = Time::deltaTime();
    glm::vec3 horizontal{velocity.x, 0, velocity.z};
    PhysicsWorld* physics = world();
    // Outside a world there is nothing to sweep against, so only the horizontal move is applied
    // and the fall state stays as it was.
    if (!physics || !inWorld()) {
        transform().Translate(horizontal * deltaTime, Space::World);
        return;
    }
    // The transform may have moved since the last sync, and the sweeps must start from the current
    // centre.
    physics->SyncCollider(*this);
    glm::vec3 start = worldShape().center;
    glm::vec3 end = Fall(*physics, Slide(*physics, start, horizontal * deltaTime), deltaTime);
    // The sweeps track the capsule's centre, not the object's position, so only the difference
    // between the two centres is applied.
    transform().Translate(end - start, Space::World);
    // Rays cast later this frame see where the character stands now.
    physics->SyncCollider(*this);
}

glm::vec3 CharacterController::Slide(PhysicsWorld& physics, glm::vec3 from, glm::vec3 displacement) {
    glm::vec3 position = from;
    glm::vec3 remaining = displacement;
    for (int i = 0; i < kSlideSteps; ++i) {
        float length = glm::length(remaining);
        if (length < 1e-6f) break;
        float fraction = 1;
        glm::vec3 normal{0};
        if (!physics.SweepCapsule(*this, position, position + remaining, fraction, normal)) {
            position += remaining;
            break;
        }
        // With length 0.1 and fraction 0.5 the capsule travels 0.04, stopping a skin short; closer
        // than the skin it stays put instead of backing off.
        float travel = std::max(0.0f, fraction * length - kSkin);
        glm::vec3 direction = remaining / length;
        position += direction * travel;
        // What is left runs along the surface that stopped it.
        remaining = direction * (length - travel);
        // Removes the part pointing into the surface. On a slope with normal (-0.6, 0.8, 0), a
        // rest of (1, 0, 0) becomes (0.64, 0.48, 0), which is how the capsule climbs.
        remaining -= normal * glm::dot(remaining, normal);
    }
    return position;
}

glm::vec3 CharacterController::Fall(PhysicsWorld& physics, glm::vec3 from, float deltaTime) {
    m_fallSpeed += kGravity * deltaTime;
    // At 0.02 s a standing character gains 0.196 units per second and would probe only 0.004 down;
    // the snap makes that 0.304, so it keeps contact when walking downhill.
    float drop = m_fallSpeed * deltaTime + (m_grounded ? kGroundSnap : 0.0f);
    if (drop <= 0) return from;
    float fraction = 1;
    glm::vec3 normal{0};
    glm::vec3 below = from - glm::vec3(0, drop, 0);
    if (!physics.SweepCapsule(*this, from, below, fraction, normal)) {
        m_grounded = false;
        // The snap distance is left out here, so stepping off a ledge begins an ordinary fall
        // rather than a 0.3 jump down.
        return from - glm::vec3(0, m_fallSpeed * deltaTime, 0);
    }
    m_grounded = true;
    m_fallSpeed = 0;
    return from - glm::vec3(0, std::max(0.0f, fraction * drop - kSkin), 0);
}

}  // namespace engine
