// Local and world poses. The world pose is built on demand from the parent chain.
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
// Only the local pose is stored; world values are worked out from the parent chain on each call,
// so nothing has to be refreshed when a parent moves. World setters turn their value into the
// parent's space and end in the local setters, which take a tick of this shared clock through
// Touch. A new way of changing the pose must do the same, or worldVersion and clock will not show
// the change.
uint64_t g_transformClock = 0;  // every change takes a new tick, so sums of ticks never repeat
constexpr glm::vec3 kAxisX{1, 0, 0}, kAxisY{0, 1, 0}, kAxisZ{0, 0, 1};
}  // namespace

void Transform::Touch() { m_version = ++g_transformClock; }

uint64_t Transform::clock() { return g_transformClock; }

void Transform::SetLocalPosition(glm::vec3 p) {
    m_localPosition = p;
    Touch();
}
void Transform::SetLocalRotation(glm::quat q) {
    // Kept at unit length so repeated turns do not let rounding errors build up into a skewed
    // matrix.
    m_localRotation = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(glm::vec3 s) {
    m_localScale = s;
    Touch();
}

glm::quat Transform::EulerToQuat(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    // Roll (z) first, then pitch (x), then yaw (y).
    return glm::angleAxis(r.y, kAxisY) * glm::angleAxis(r.x, kAxisX) * glm::angleAxis(r.z, kAxisZ);
}

glm::vec3 Transform::QuatToEuler(glm::quat q) {
    // Inverse of EulerToQuat: R = Ry · Rx · Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    float sinPitch = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    // Yaw and roll each come from two elements that share the factor cos(pitch), which cancels in
    // atan2. Within about 0.8° of straight up or down that factor is nearly 0 and yaw and roll
    // turn about the same axis, so the other branch gives the whole turn to yaw.
    if (std::abs(sinPitch) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(pitch, yaw, roll));
    for (int i = 0; i < 3; ++i) {
        if (deg[i] < 0) deg[i] += 360.0f;
        // A tiny negative angle plus 360 rounds to exactly 360 in a float; this brings it back to
        // 0.
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

glm::vec3 Transform::Slerp(glm::vec3 from, glm::vec3 to, float t) {
    // From (2,0,0) to (0,0,4) at t = 0.5 the length is 3 and the turn 45°, giving about (2.12, 0,
    // 2.12).
    t = glm::clamp(t, 0.0f, 1.0f);
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    const float length = glm::mix(fromLength, toLength, t);
    // A point at the origin has no direction to turn: the way there is straight.
    if (fromLength < 1e-6f || toLength < 1e-6f) return glm::mix(from, to, t);
    const glm::vec3 a = from / fromLength;
    const glm::vec3 b = to / toLength;
    const float cosAngle = glm::clamp(glm::dot(a, b), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle);
    // Nearly equal directions have a cross product too short to give a usable axis, so only the
    // length changes.
    if (angle < 1e-5f) return a * length;
    // Opposite directions: any axis at right angles to them will do.
    glm::vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f) {
        // The helper axis must not run along a, or this cross product would vanish as well.
        axis = glm::cross(a, std::abs(a.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    }
    return glm::angleAxis(angle * t, glm::normalize(axis)) * a * length;
}

glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(m_localRotation); }
void Transform::SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }

glm::mat4 Transform::localToWorldMatrix() const {
    // Read right to left: scale, then rotate, then move; the parent's matrix goes on the left, so
    // it applies last.
    glm::mat4 local = glm::translate(glm::mat4(1), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1), m_localScale);
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(m_localPosition) : m_localPosition;
}

glm::quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * m_localRotation : m_localRotation;
}

glm::vec3 Transform::lossyScale() const {
    Transform* p = parent();
    // A product per axis that leaves rotation out, so it is exact only while turned children sit
    // under evenly scaled parents.
    return p ? p->lossyScale() * m_localScale : m_localScale;
}

void Transform::SetPosition(glm::vec3 world) {
    Transform* p = parent();
    // Going through the inverse needs every ancestor's scale to be non-zero on each axis.
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(glm::quat world) {
    Transform* p = parent();
    SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::forward() const { return rotation() * kAxisZ; }
glm::vec3 Transform::right() const { return rotation() * kAxisX; }
glm::vec3 Transform::up() const { return rotation() * kAxisY; }

void Transform::LookAt(glm::vec3 point, glm::vec3 worldUp) {
    glm::vec3 f = point - position();
    if (glm::dot(f, f) < 1e-12f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(worldUp, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Looking straight along up: any right axis will do.
        r = glm::cross(glm::abs(f.x) < 0.9f ? kAxisX : kAxisY, f);
    }
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    // The columns are where x, y and z end up, matching right(), up() and forward().
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void Transform::Translate(glm::vec3 delta, Space space) {
    // A Self delta is turned but not scaled: (0,0,1) moves one world unit forward whatever the
    // object's size.
    SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(glm::vec3 eulerDegrees, Space space) {
    glm::quat q = EulerToQuat(eulerDegrees);
    // On the right, q turns about the object's own axes; on the left, as below, about the world's.
    if (space == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(glm::vec3 axis, float angleDegrees, Space space) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat q = glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
    if (space == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}

void Transform::RotateAround(glm::vec3 point, glm::vec3 axis, float angleDegrees) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat q = glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
    // A +90° turn about y through the origin takes (1,0,0) to (0,0,-1); the object turns by the
    // same q, so it keeps the same side towards the point.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1));
}

glm::vec3 Transform::TransformDirection(glm::vec3 local) const { return rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 world) const { return glm::inverse(rotation()) * world; }

}  // namespace engine
