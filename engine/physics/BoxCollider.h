// A box collider: size along the object's local axes, around center, scaled with the object.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
protected:
    ColliderShape ScaledShape(glm::vec3 lossyScale) const override;
    glm::vec4 sizeFields() const override { return {size, 0}; }

public:
    glm::vec3 size{1};
};

}  // namespace engine
