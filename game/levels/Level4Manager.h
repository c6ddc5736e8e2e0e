// Level 4's manager. Its flag is written by the exit and read by the manager when level 4 is built.
// Its behaviour arrives with its level; its shared flags are declared in game/shell/LevelFlags.h.
#pragma once

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

// IsExitFound comes with Level4Flags.
class Level4Manager : public engine::Behaviour, public shell::Level4Flags {};
