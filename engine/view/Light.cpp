// Light registration.
#include "engine/view/Light.h"

#include "engine/core/Registry.h"

namespace engine {

TIPTOE_REGISTER(Light) {
    registry.Type<Light>("Light")
        .Property<std::string>(
            "kind", [](const Light& l) { return l.kind; },
            [](Light& l, std::string kind) {
                if (!Light::IsKind(kind)) throw FieldError("wanted directional, point or spot, found \"" + kind + "\"");
                l.kind = std::move(kind);
            })
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}

} // namespace engine
