// A character steered by the "Vertical" and "Horizontal" axes through its character
// controller. Pushing the vertical axis forward walks it backward along its own axis, slowly
// (the push is scaled by the frame time twice); the horizontal axis turns it.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class CharacterController;
}

class csPlayer : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;

private:
    TIPTOE_REGISTERED(csPlayer);
    engine::CharacterController* cc = nullptr;  // own object's controller, taken in Start

    void Walk();
    void Turn();
};
