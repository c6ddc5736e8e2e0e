// A patrolling guard that faces its current waypoint and moves on in the first physics step of
// each visit of a waypoint volume.
#pragma once

#include "game/guards/WaypointPatrol.h"

class PatrolScript : public WaypointPatrol {
public:
    PatrolScript();

private:
    TIPTOE_REGISTERED(PatrolScript);
};
