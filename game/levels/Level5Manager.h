// Level 5's manager. Its flags are written by the exit and the shop and read by the manager when level 5 is built.
// Its behaviour arrives with its level; its shared flags are declared in game/shell/LevelFlags.h.
#pragma once

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

// IsExitFound and IsShopInteracted come with Level5Flags.
class Level5Manager : public engine::Behaviour, public shell::Level5Flags {};
