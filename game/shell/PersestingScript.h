// Keeps its object, and everything under it, alive from scene to scene (the menu music).
#pragma once

#include "engine/core/Component.h"

class PersestingScript : public engine::Behaviour {
protected:
    void Update() override;
};
