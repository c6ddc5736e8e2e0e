// A mesh built at run time (the guards' vision cones): vertices in the object's local space
// and triangles as index triples. The renderer re-uploads it only when its version moves, and
// keeps its GPU buffers while the new mesh still fits them.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class MeshFilter : public Component {
public:
    void SetMesh(std::vector<glm::vec3> newVertices, std::vector<int32_t> newTriangles);
    // After changing vertices or triangles in place.
    void MarkChanged() { ++m_version; }
    uint64_t version() const { return m_version; }

    std::vector<glm::vec3> vertices;
    std::vector<int32_t> triangles;  // three indices per triangle

private:
    uint64_t m_version = 1;
};

} // namespace engine
