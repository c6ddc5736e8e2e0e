// A capsule along the object's local y axis: height end to end (caps included, never less than
// two radii), radius scaled by the larger of the x and z scales.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    // Game code may widen a capsule in play; the world shape follows at once.
    void SetRadius(float newRadius);

protected:
    ColliderShape ScaledShape(glm::vec3 lossyScale) const override;
    glm::vec4 sizeFields() const override { return {radius, height, 0, 0}; }

public:
    float radius = 0.5f;
    float height = 2.0f;
};

// The capsule of a y-axis shape with the given end-to-end height and radius, after scale.
ColliderShape ScaledCapsule(float radius, float height, glm::vec3 lossyScale);

}  // namespace engine
