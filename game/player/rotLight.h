// A siren's turning light: its object spins about the vertical through its own position at
// 200 degrees per second of game time, staying where it is. Level 3's manager switches a
// siren by activating its object.
#pragma once

#include "engine/core/Component.h"

class rotLight : public engine::Behaviour {
protected:
    void Update() override;

public:
    static inline bool ShowSiren = false;  // "rotLight.ShowSiren" of the scene data
};
