// A mesh built at run time (a view cone, say): vertices in the object's local space,
// a normal and a texture coordinate per vertex, and triangles as index triples. Normals or
// texture coordinates that do not match the vertices one to one are left out: faces then take
// their own normal, and the mesh draws in its plain colour. With texture coordinates the
// renderer shades the mesh as a view from the coordinates' centre (0.5, 0.5): full near it,
// fading to the edge of the unit circle round it, where a brighter line runs.
//
// The renderer re-uploads it only when its version moves, and keeps its GPU buffers while the
// new mesh still fits them.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class MeshFilter : public Component {
public:
    // Normals and texture coordinates go with the vertices they were given for: a mesh set
    // without them has none.
    void SetMesh(std::vector<glm::vec3> newVertices, std::vector<int32_t> newTriangles,
                 std::vector<glm::vec3> newNormals = {}, std::vector<glm::vec2> newUv = {});
    // A flat band round the origin in the x-z plane, between the two radii, facing up.
    void SetBand(float inner, float outer, int segments);
    // After changing any of the arrays in place.
    void MarkChanged() { ++m_version; }
    uint64_t version() const { return m_version; }

    bool hasNormals() const { return !vertices.empty() && normals.size() == vertices.size(); }
    bool hasUv() const { return !vertices.empty() && uv.size() == vertices.size(); }

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;       // texture coordinates
    std::vector<int32_t> triangles;  // three indices per triangle

private:
    uint64_t m_version = 1;
};

}  // namespace engine
