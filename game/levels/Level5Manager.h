// Level 5's manager. Its flags are written by the exit and the shop and read by the manager when level 5 is built.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class Level5Manager : public engine::Behaviour {
public:
    static inline bool IsExitFound = false;  // the player stands in level 5's exit
    static inline bool IsShopInteracted = false;  // the player has walked into level 5's shop
};
