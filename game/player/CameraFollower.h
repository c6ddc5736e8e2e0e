// The follow camera: while enabled it sits at the player's position plus a fixed offset, at
// once and without turning. TapToMove enables it only while the player walks.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

class CameraFollower : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;

public:
    glm::vec3 Offset{0};  // from the player, in world axes
    engine::GameObject* Player = nullptr;

private:
    TIPTOE_REGISTERED(CameraFollower);
};
