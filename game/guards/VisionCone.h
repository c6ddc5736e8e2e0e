// A guard's vision cone: a flat sector on the ground, cut back at walls, rebuilt in each physics
// step in which the cone's object has moved, turned or been rescaled. csAreaVision and
// CSNewVision are this cone with their own default radius.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/view/MeshFilter.h"

class VisionCone : public engine::Behaviour {
protected:
    explicit VisionCone(int32_t defaultRango) : rango(defaultRango) {}
    // Registers the cone's fields in their order.
    template <class Cone>
    static void RegisterFields(engine::TypeBuilder<Cone>& type);

    void Start() override;
    void FixedUpdate() override;

public:
    int32_t angulo = 45;  // rim vertices, one per whole degree from 0
    int32_t rango;        // radius, also the scale of the texture mapping

private:
    engine::MeshFilter* meshFilter = nullptr;  // own object's holder, taken in Start
    glm::vec3 oldPosition{0};                  // pose at the last rebuild
    glm::quat oldRotation{0, 0, 0, 0};         // all zeros: the first step always rebuilds
    glm::vec3 oldScale{0};
    std::vector<glm::vec3> initialPosition;  // the uncut sector, local space
    std::vector<glm::vec2> initialUV;

    void Cono();
    void areaMesh();
};

template <class Cone>
void VisionCone::RegisterFields(engine::TypeBuilder<Cone>& type) {
    type.Field("angulo", &VisionCone::angulo)
        .Field("rango", &VisionCone::rango)
        .Field("meshFilter", &VisionCone::meshFilter)
        .Field("oldPosition", &VisionCone::oldPosition)
        .Field("oldRotation", &VisionCone::oldRotation)
        .Field("oldScale", &VisionCone::oldScale)
        .Field("initialPosition", &VisionCone::initialPosition)
        .Field("initialUV", &VisionCone::initialUV);
}
