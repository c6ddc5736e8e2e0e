// The stress arena: a walkable floor (400 m a side, larger as N needs), a wall every 40 m, and
// N patrolling guards with the game's own sight detector, patrol and vision cone, as a scene
// file in memory.
#pragma once

#include "engine/core/Json.h"

namespace bench {

engine::Json ArenaScene(int guards);

}  // namespace bench
