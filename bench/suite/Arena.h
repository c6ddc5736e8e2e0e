// The stress arena: a 400×400 walkable floor, 100 walls, and N patrolling guards with the
// game's own sight detector, patrol and vision cone, as a scene file in memory.
#pragma once

#include "engine/core/Json.h"

namespace bench {

engine::Json ArenaScene(int guards);

} // namespace bench
