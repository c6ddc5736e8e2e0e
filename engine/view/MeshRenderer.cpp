// MeshRenderer registration and its place in the view's list.
#include "engine/view/MeshRenderer.h"

#include <array>

#include "engine/core/Registry.h"
#include "engine/view/ViewWorld.h"

namespace engine {

// Says which shape names are accepted, and keeps an enabled renderer in the current engine's view
// list until it is disabled or destroyed. The shape property goes through IsShape, so scene data
// with an unknown name fails on loading the field, not while drawing. A new shape needs its name
// both in the array here and in the error text below.
bool MeshRenderer::IsShape(std::string_view shape) {
    static constexpr std::array<std::string_view, 6> kShapes{"box", "sphere", "capsule", "cylinder", "plane", "mesh"};
    for (auto s : kShapes) {
        if (s == shape) return true;
    }
    return false;
}

void MeshRenderer::OnEnable() {
    if (auto* view = ViewWorld::Current()) view->Add(*this);
}

void MeshRenderer::OnDisable() {
    if (auto* view = ViewWorld::Current()) view->Remove(*this);
}

void MeshRenderer::OnDestroy() { OnDisable(); }

TIPTOE_REGISTER(MeshRenderer) {
    registry.Type<MeshRenderer>("MeshRenderer")
        .Property<std::string>(
            "shape", [](const MeshRenderer& r) { return r.shape; },
            [](MeshRenderer& r, std::string shape) {
                // Tested before the assignment, so a refused name leaves the previous shape
                // untouched.
                if (!MeshRenderer::IsShape(shape)) {
                    throw FieldError("wanted box, sphere, capsule, cylinder, plane or mesh, found \"" + shape + "\"");
                }
                r.shape = std::move(shape);
            })
        .Field("size", &MeshRenderer::size)
        .Field("color", &MeshRenderer::color)
        .Field("material", &MeshRenderer::material)
        .Field("emissive", &MeshRenderer::emissive)
        .Field("figure", &MeshRenderer::figure);
}

}  // namespace engine
