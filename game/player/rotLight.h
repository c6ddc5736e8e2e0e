// A turning siren light.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class rotLight : public engine::Behaviour {
public:
    static inline bool ShowSiren = false;  // "rotLight.ShowSiren" of the scene data
};
