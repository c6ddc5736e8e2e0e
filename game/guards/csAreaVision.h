// A guard's vision cone of radius 5 by default: a flat sector on the ground, cut back at
// walls, rebuilt in each physics step in which the cone's object has moved, turned or been
// rescaled.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {
class MeshFilter;
}

class csAreaVision : public engine::Behaviour {
protected:
    void Start() override;
    void FixedUpdate() override;

public:
    int32_t angulo = 45;  // rim vertices, one per whole degree from 0
    int32_t rango = 5;    // radius, also the scale of the texture mapping

private:
    TIPTOE_REGISTERED(csAreaVision);
    engine::MeshFilter* meshFilter = nullptr;  // own object's holder, taken in Start
    glm::vec3 oldPosition{0};                  // pose at the last rebuild
    glm::quat oldRotation{0, 0, 0, 0};         // all zeros: the first step always rebuilds
    glm::vec3 oldScale{0};
    std::vector<glm::vec3> initialPosition;    // the uncut sector, local space
    std::vector<glm::vec2> initialUV;

    void Cono();
    void areaMesh();
};
