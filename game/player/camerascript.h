// Keeps the main camera's field of view within 30 to 80 degrees; beside the gesture camera
// the two clamps leave it within 50 to 80.
#pragma once

#include "engine/core/Component.h"

class camerascript : public engine::Behaviour {
protected:
    void Update() override;
};
