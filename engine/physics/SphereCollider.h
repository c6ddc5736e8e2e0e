// A sphere collider; a non-uniform scale grows the radius by the largest scale axis.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
protected:
    ColliderShape ScaledShape(glm::vec3 lossyScale) const override;
    glm::vec4 sizeFields() const override { return {radius, 0, 0, 0}; }

public:
    float radius = 0.5f;
};

}  // namespace engine
