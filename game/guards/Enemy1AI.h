// The distractable guard of level 1 and the tutorial: the clock and music system 1 send it out;
// it clears a device's variable 1 s after its work there is done.
#pragma once

#include "game/guards/DistractableGuard.h"

// Its flags: IsDistraction1 (the clock) is written every frame from "ClockInteracted" by
// Level1Manager (and by TutoralManager, with the tutorial); IsDistraction2 (music system 1) every
// frame from "Sound1Interacted" by Level1Manager; no component writes IsDistraction3. Only
// Enemy1AI reads them.
class Enemy1AI : public ThreeFlagGuard<Enemy1AI> {
public:
    Enemy1AI();

private:
    TIPTOE_REGISTERED(Enemy1AI);
};
