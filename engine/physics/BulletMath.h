// glm ↔ Bullet conversions for the physics module's sources.
#pragma once

#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline btVector3 ToBullet(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBullet(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

// Collision filter groups: rays ask only for solids; the broadphase pairs only what involves
// a trigger, so the trigger pass never sees two solids.
namespace group {
constexpr int kSolid = 1 << 0;
constexpr int kIgnoreRaycast = 1 << 1;  // solid, but rays pass through
constexpr int kTrigger = 1 << 2;
constexpr int kQuery = 1 << 3;  // sweeps of the character controller
constexpr int kSolidMask = kTrigger | kQuery;
constexpr int kTriggerMask = kSolid | kIgnoreRaycast | kTrigger;
}  // namespace group

}  // namespace engine
