/*
 * Scales a radius and an end-to-end height into a world-sized capsule, in a free function that
 * CharacterController calls too, so both kinds shape alike.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"

namespace engine {

TIPTOE_REGISTER(CapsuleCollider) {
    registry.Type<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>("Collider")
        .Field<glm::vec3>("center", &CapsuleCollider::center)
        .Property<float>(
            "radius", [](const CapsuleCollider& c) { return c.radius; },
            [](CapsuleCollider& c, float r) { c.SetRadius(r); })
        .Field("height", &CapsuleCollider::height)
        .Field<bool>("isTrigger", &CapsuleCollider::isTrigger);
}

ColliderShape ScaledCapsule(float radius, float height, glm::vec3 lossyScale) {
    glm::vec3 s = glm::abs(lossyScale);
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Capsule;
    shape.radius = std::abs(radius) * std::max(s.x, s.z);
    // Each cap takes one radius off its half: height 2 and radius 0.5 unscaled leave 0.5, while
    // height 0.5 would give -0.25 and is clamped to 0, a sphere.
    shape.halfHeight = std::max(0.0f, std::abs(height) * s.y * 0.5f - shape.radius);
    return shape;
}

void CapsuleCollider::SetRadius(float newRadius) {
    radius = newRadius;
    // Only flags the world as stale; its next sync sees sizeFields() differ and rebuilds the
    // shape.
    MarkChanged();
}

ColliderShape CapsuleCollider::ScaledShape(glm::vec3 lossyScale) const {
    return ScaledCapsule(radius, height, lossyScale);
}

}  // namespace engine
