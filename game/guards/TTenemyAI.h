// A distractable guard that no level sends out: it holds its post, and works on a device only
// when its volume meets one. Music work clears both music systems' variables.
#pragma once

#include "game/guards/DistractableGuard.h"

// Its flags: no component writes IsDistraction1, IsDistraction2 or IsDistraction3; only
// TTenemyAI reads them.
class TTenemyAI : public ThreeFlagGuard<TTenemyAI> {
public:
    TTenemyAI();

private:
    TIPTOE_REGISTERED(TTenemyAI);
};
