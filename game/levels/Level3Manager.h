// Level 3's manager. Its flag is written by the exit and read by the manager when level 3 is built.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class Level3Manager : public engine::Behaviour {
public:
    static inline bool IsExitFound = false;  // the player has reached level 3's exit
};
