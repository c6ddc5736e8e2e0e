// The flat sector a vision cone shows, shared by both cone components: the uncut layout, the
// test for a moved object, and the cut-back of the rim at obstacles. Everything writes into
// arrays the caller keeps, so a rebuild reuses their storage.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class MeshFilter;
class Transform;
}  // namespace engine

namespace guards {

// Fills the holder with the uncut sector: centre, then one rim vertex per whole degree from
// the local x axis towards z, every normal straight up, texture coordinates by SectorUV, and
// triangles (k + 1, k, 0). With angulo or rango below 1 the sector is empty.
void BuildSector(int angulo, int rango, engine::MeshFilter& mesh);

// The texture coordinate of a local point: the square ±rango of the x-z plane onto 0..1.
glm::vec2 SectorUV(glm::vec3 local, int rango);

// Vectors within 1e-5 of each other, and rotations whose four components agree (a negated
// quaternion, though the same turn, counts as different).
bool SameVector(glm::vec3 a, glm::vec3 b);
bool SameRotation(glm::quat a, glm::quat b);
// True when the cone's world position, world rotation or local scale differs from the cached
// pose (compared in that order), which then takes the current one.
bool TakeMovedPose(const engine::Transform& cone, glm::vec3& oldPosition, glm::quat& oldRotation, glm::vec3& oldScale);

// Recomputes the holder's vertices and texture coordinates in place: each rim vertex of the
// uncut layout is cut back to the first obstacle on the line from the centre, in world space.
// The triangles stay.
void CutSector(const engine::Transform& cone, const std::vector<glm::vec3>& initialPosition,
               const std::vector<glm::vec2>& initialUV, int rango, engine::MeshFilter& mesh);

}  // namespace guards
