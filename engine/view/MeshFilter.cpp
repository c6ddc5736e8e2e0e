// MeshFilter registration.
#include "engine/view/MeshFilter.h"

#include "engine/core/Registry.h"

namespace engine {

void MeshFilter::SetMesh(std::vector<glm::vec3> newVertices, std::vector<int32_t> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    MarkChanged();
}

TIPTOE_REGISTER(MeshFilter) {
    // Set through properties so scene data and scenarios that write them are drawn anew.
    registry.Type<MeshFilter>("MeshFilter")
        .Property<std::vector<glm::vec3>>(
            "vertices", [](const MeshFilter& m) { return m.vertices; },
            [](MeshFilter& m, std::vector<glm::vec3> v) {
                m.vertices = std::move(v);
                m.MarkChanged();
            })
        .Property<std::vector<int32_t>>(
            "triangles", [](const MeshFilter& m) { return m.triangles; },
            [](MeshFilter& m, std::vector<int32_t> t) {
                m.triangles = std::move(t);
                m.MarkChanged();
            });
}

} // namespace engine
