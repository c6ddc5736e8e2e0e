// A character controller: an upright capsule that walks along the ground. SimpleMove moves it
// by velocity × deltaTime in the horizontal plane, slides it along what it bumps into, and lets
// gravity keep it on the ground. Rays and triggers see it as a solid collider.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CharacterController : public Collider {
public:
    // velocity in units per second; its vertical part is ignored (gravity decides the height).
    void SimpleMove(glm::vec3 velocity);
    // Standing on something after the last move.
    bool isGrounded() const { return m_grounded; }

protected:
    ColliderShape ScaledShape(glm::vec3 lossyScale) const override;
    glm::vec4 sizeFields() const override { return {radius, height, 0, 0}; }
    bool keepsUpright() const override { return true; }

public:
    float radius = 0.5f;
    float height = 2.0f;

private:
    float m_fallSpeed = 0;  // units per second, downwards
    bool m_grounded = false;

    glm::vec3 Slide(PhysicsWorld& world, glm::vec3 from, glm::vec3 displacement);
    glm::vec3 Fall(PhysicsWorld& world, glm::vec3 from, float deltaTime);
};

}  // namespace engine
