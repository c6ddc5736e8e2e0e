// Level 4's manager. Its flag is written by the exit and read by the manager when level 4 is built.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class Level4Manager : public engine::Behaviour {
public:
    static inline bool IsExitFound = false;  // the player has reached level 4's exit
};
