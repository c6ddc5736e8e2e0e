// Light registration and its place in the view's list.
#include "engine/view/Light.h"

#include "engine/core/Registry.h"
#include "engine/view/ViewWorld.h"

namespace engine {

// Keeps a light in the current engine's view list from enable until disable or destruction, so
// drawing need not search the scene for it. Without a ViewWorld both steps do nothing.
void Light::OnEnable() {
    if (auto* view = ViewWorld::Current()) view->Add(*this);
}

void Light::OnDisable() {
    if (auto* view = ViewWorld::Current()) view->Remove(*this);
}

void Light::OnDestroy() { OnDisable(); }

TIPTOE_REGISTER(Light) {
    registry.Type<Light>("Light")
        .Property<std::string>(
            "kind", [](const Light& l) { return l.kind; },
            [](Light& l, std::string kind) {
                // Checked before the move, so a rejected kind leaves the old one in place. Code
                // that assigns kind directly skips this check.
                if (!Light::IsKind(kind)) throw FieldError("wanted directional, point or spot, found \"" + kind + "\"");
                l.kind = std::move(kind);
            })
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}

}  // namespace engine
