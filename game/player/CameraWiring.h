// The content validator's check of how a scene wires its cameras to the player: the follow
// camera on what TapToMove switches, the gesture camera's rig as that object, following the
// player, and starting where following puts it.
#pragma once

#include "engine/core/ContentRules.h"

void CheckCameraWiring(const engine::Scene& scene, const engine::ContentRules::Report& report);
