/*
 * Registers the box collider's editable fields and derives its box shape from size and the scale
 * passed in.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Registry.h"

namespace engine {

TIPTOE_REGISTER(BoxCollider) {
    registry.Type<BoxCollider>("BoxCollider")
        .Base<Collider>("Collider")
        .Field<glm::vec3>("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size)
        .Field<bool>("isTrigger", &BoxCollider::isTrigger);
}

ColliderShape BoxCollider::ScaledShape(glm::vec3 lossyScale) const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Box;
    // The absolute value keeps mirrored scales positive: size 2 at scale -3 gives 3.
    shape.halfExtents = glm::abs(size * lossyScale) * 0.5f;
    return shape;
}

}  // namespace engine
