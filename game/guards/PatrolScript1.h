// A patrolling guard that moves on as soon as it enters any waypoint volume.
#pragma once

#include "game/guards/WaypointPatrol.h"

class PatrolScript1 : public WaypointPatrol {
public:
    PatrolScript1();

private:
    TIPTOE_REGISTERED(PatrolScript1);
};
