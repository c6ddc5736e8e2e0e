// A light. "directional" lights the whole scene along the object's forward (the first active
// one also casts the shadows); "point" lights what lies within range, fading to nothing at
// its edge; "spot" is a point light limited to a cone of spotAngle degrees around forward.
// A light shines only while its object is active and the component enabled.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Light : public Behaviour {
public:
    static bool IsKind(std::string_view kind) { return kind == "directional" || kind == "point" || kind == "spot"; }

    std::string kind = "point";
    glm::vec4 color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    float spotAngle = 45;  // full cone, degrees

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace engine
