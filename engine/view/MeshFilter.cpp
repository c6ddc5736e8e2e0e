// MeshFilter registration.
#include "engine/view/MeshFilter.h"

#include <cmath>

#include "engine/core/Registry.h"

namespace engine {

// Replaces a run-time mesh as a whole, or builds a flat ring and passes it through the same path.
// SetMesh, and a write through a registered property, end by raising the version, which is how the
// renderer learns of new data; code that edits the arrays directly must call MarkChanged itself.
void MeshFilter::SetMesh(std::vector<glm::vec3> newVertices, std::vector<int32_t> newTriangles,
                         std::vector<glm::vec3> newNormals, std::vector<glm::vec2> newUv) {
    vertices = std::move(newVertices);
    normals = std::move(newNormals);
    uv = std::move(newUv);
    triangles = std::move(newTriangles);
    MarkChanged();
}

void MeshFilter::SetBand(float inner, float outer, int segments) {
    std::vector<glm::vec3> ring;
    std::vector<glm::vec3> up;
    std::vector<int32_t> faces;
    for (int i = 0; i < segments; ++i) {
        const float angle = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 dir{std::cos(angle), 0, std::sin(angle)};
        ring.push_back(dir * inner);
        ring.push_back(dir * outer);
        up.insert(up.end(), 2, glm::vec3(0, 1, 0));
        // Each step adds an inner and an outer vertex, so a and b are this pair and c and d the
        // next. The modulo closes the ring: with 4 segments, i = 3 gives a = 6, b = 7, c = 8 % 8 =
        // 0, d = 1.
        const int a = 2 * i, b = a + 1, c = (2 * i + 2) % (2 * segments), d = c + 1;
        faces.insert(faces.end(), {a, c, b, b, c, d});
    }
    SetMesh(std::move(ring), std::move(faces), std::move(up));
}

namespace {

// Set through properties so scene data and scenarios that write them are drawn anew.
template <class T>
auto Changing(std::vector<T> MeshFilter::*member) {
    // The member pointer is captured by value, so the setter stays valid after this function
    // returns.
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
