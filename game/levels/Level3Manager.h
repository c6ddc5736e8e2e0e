// Level 3's manager. Its flag is written by the exit and read by the manager when level 3 is built.
// Its behaviour arrives with its level; its shared flags are declared in game/shell/LevelFlags.h.
#pragma once

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

// IsExitFound comes with Level3Flags.
class Level3Manager : public engine::Behaviour, public shell::Level3Flags {};
