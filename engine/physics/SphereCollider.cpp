/*
 * Registers the sphere collider's fields by name and works out its shape under a world scale.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/core/Registry.h"

namespace engine {

TIPTOE_REGISTER(SphereCollider) {
    registry.Type<SphereCollider>("SphereCollider")
        .Base<Collider>("Collider")
        .Field<glm::vec3>("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius)
        .Field<bool>("isTrigger", &SphereCollider::isTrigger);
}

ColliderShape SphereCollider::ScaledShape(glm::vec3 lossyScale) const {
    // Signs are dropped before the largest axis is taken: radius 0.5 under scale (-2, 1, 1) gives
    // 1.0, not 0.5.
    glm::vec3 s = glm::abs(lossyScale);
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Sphere;
    shape.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
    return shape;
}

}  // namespace engine
