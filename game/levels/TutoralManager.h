// The tutorial's manager. Its flags are shared with the key, the exit, the sight detectors and the quit screen.
// Its behaviour arrives with its level; its shared flags are declared in game/shell/LevelFlags.h.
#pragma once

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

// DidGameRun, IsKeyFound, IsExitFound, CanEndLevel and IsTellAbouEnemy come with TutoralFlags.
class TutoralManager : public engine::Behaviour, public shell::TutoralFlags {};
