// A billboard: every frame its object turns its forward axis to a camera, world up kept up.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Camera;
}

class Lookatcam : public engine::Behaviour {
protected:
    void Update() override;

public:
    engine::Camera* MainCam = nullptr;  // the camera to face
};
