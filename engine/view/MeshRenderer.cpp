// MeshRenderer registration and material lookup.
#include "engine/view/MeshRenderer.h"

#include <array>

#include "engine/core/Registry.h"

namespace engine {

bool MeshRenderer::IsShape(std::string_view shape) {
    static constexpr std::array<std::string_view, 6> kShapes{"box", "sphere", "capsule", "cylinder", "plane", "mesh"};
    for (auto s : kShapes) {
        if (s == shape) return true;
    }
    return false;
}

namespace {

// Colours in settings may be [r,g,b] or [r,g,b,a]; anything else keeps the fallback.
glm::vec4 ReadColour(const Json& j, glm::vec4 fallback) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return fallback;
    glm::vec4 out{0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return fallback;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return out;
}

}  // namespace

SurfaceLook ResolveLook(const MeshRenderer& renderer, const Json& settings) {
    SurfaceLook look{renderer.color, renderer.emissive};
    if (renderer.material.empty() || !settings.is_object()) return look;
    auto materials = settings.find("materials");
    if (materials == settings.end() || !materials->is_object()) return look;
    auto entry = materials->find(renderer.material);
    if (entry == materials->end() || !entry->is_object()) return look;
    if (auto c = entry->find("color"); c != entry->end()) look.color = ReadColour(*c, look.color);
    if (auto e = entry->find("emissive"); e != entry->end() && e->is_number()) look.emissive = e->get<float>();
    return look;
}

TIPTOE_REGISTER(MeshRenderer) {
    registry.Type<MeshRenderer>("MeshRenderer")
        .Property<std::string>(
            "shape", [](const MeshRenderer& r) { return r.shape; },
            [](MeshRenderer& r, std::string shape) {
                if (!MeshRenderer::IsShape(shape)) {
                    throw FieldError("wanted box, sphere, capsule, cylinder, plane or mesh, found \"" + shape + "\"");
                }
                r.shape = std::move(shape);
            })
        .Field("size", &MeshRenderer::size)
        .Field("color", &MeshRenderer::color)
        .Field("material", &MeshRenderer::material)
        .Field("emissive", &MeshRenderer::emissive);
}

} // namespace engine
