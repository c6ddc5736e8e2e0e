// MeshFilter registration.
#include "engine/view/MeshFilter.h"

#include "engine/core/Registry.h"

namespace engine {

void MeshFilter::SetMesh(std::vector<glm::vec3> newVertices, std::vector<int32_t> newTriangles,
                         std::vector<glm::vec3> newNormals, std::vector<glm::vec2> newUv) {
    vertices = std::move(newVertices);
    normals = std::move(newNormals);
    uv = std::move(newUv);
    triangles = std::move(newTriangles);
    MarkChanged();
}

namespace {

// Set through properties so scene data and scenarios that write them are drawn anew.
template <class T>
auto Changing(std::vector<T> MeshFilter::*member) {
    return [member](MeshFilter& m, std::vector<T> value) {
        m.*member = std::move(value);
        m.MarkChanged();
    };
}

template <class T>
auto Reading(std::vector<T> MeshFilter::*member) {
    return [member](const MeshFilter& m) { return m.*member; };
}

}  // namespace

TIPTOE_REGISTER(MeshFilter) {
    registry.Type<MeshFilter>("MeshFilter")
        .Property<std::vector<glm::vec3>>("vertices", Reading(&MeshFilter::vertices), Changing(&MeshFilter::vertices))
        .Property<std::vector<glm::vec3>>("normals", Reading(&MeshFilter::normals), Changing(&MeshFilter::normals))
        .Property<std::vector<glm::vec2>>("uv", Reading(&MeshFilter::uv), Changing(&MeshFilter::uv))
        .Property<std::vector<int32_t>>("triangles", Reading(&MeshFilter::triangles), Changing(&MeshFilter::triangles));
}

}  // namespace engine
