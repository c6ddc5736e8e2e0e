// The distractable guard of level 1 that music system 2 sends out. It stops walking as it meets
// a device; a clock is cleared the moment its work is done, a music system 1 s after.
#pragma once

#include "game/guards/DistractableGuard.h"

// Its flags: IsDistraction1 (music system 2) is written every frame from "Sound2Interacted" by
// Level1Manager; no component writes IsDistraction2 or IsDistraction3. Only Enemy2AI reads them.
class Enemy2AI : public ThreeFlagGuard<Enemy2AI> {
public:
    Enemy2AI();

private:
    TIPTOE_REGISTERED(Enemy2AI);
};
