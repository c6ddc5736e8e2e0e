// Keeps its object, and everything under it, alive from scene to scene (the menu music); an
// object that had a parent stands at the root of the next scene.
#pragma once

#include "engine/core/Component.h"

class PersestingScript : public engine::Behaviour {
protected:
    void Update() override;
};
