// Position, rotation and scale of an object, local to its parent, and the world pose built
// from them. Forward is +z, right +x, up +y; a +90° yaw takes forward to +x.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
public:
    glm::vec3 localPosition() const { return m_localPosition; }
    glm::quat localRotation() const { return m_localRotation; }
    glm::vec3 localScale() const { return m_localScale; }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat q);
    void SetLocalScale(glm::vec3 s);
    // Degrees, applied as roll (z), then pitch (x), then yaw (y).
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    // Turns forward towards the point, keeping up as close to worldUp as it can.
    void LookAt(glm::vec3 point, glm::vec3 worldUp = {0, 1, 0});
    void Translate(glm::vec3 delta, Space space = Space::Self);
    // Degrees, in the same order as scene files.
    void Rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(glm::vec3 axis, float angleDegrees, Space space = Space::Self);
    void RotateAround(glm::vec3 point, glm::vec3 axis, float angleDegrees);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const;
    glm::vec3 InverseTransformDirection(glm::vec3 world) const;

    Transform* parent() const { return m_parent; }

    // Changes whenever this transform or any parent moves: colliders and cones compare it.
    // Inline, with the parent kept here: the physics sync asks it of every collider.
    uint64_t worldVersion() const {
        uint64_t v = m_version;
        for (const Transform* p = m_parent; p; p = p->m_parent) v += p->m_version * 0x9E3779B97F4A7C15ull;
        return v;
    }
    // Ticks once for every change of any transform: one comparison tells whether anything moved.
    static uint64_t clock();

    static glm::quat EulerToQuat(glm::vec3 degrees);
    static glm::vec3 QuatToEuler(glm::quat q);
    // Points treated as vectors from the origin: the direction turns by t of the angle between
    // them and the length changes linearly; t is kept within 0..1.
    static glm::vec3 Slerp(glm::vec3 from, glm::vec3 to, float t);

private:
    friend class GameObject;  // keeps m_parent in step with the object's parent
    void Touch();
    glm::vec3 m_localPosition{0};
    glm::quat m_localRotation{1, 0, 0, 0};
    glm::vec3 m_localScale{1};
    uint64_t m_version = 0;
    Transform* m_parent = nullptr;  // the parent object's transform
};

}  // namespace engine
