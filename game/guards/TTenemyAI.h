// A distractable guard that no level sends out: it holds its post, and works on a device only
// when its volume meets one. Music work clears both music systems' variables.
#pragma once

#include "game/guards/DistractableGuard.h"

class TTenemyAI : public DistractableGuard {
public:
    TTenemyAI();

    // Distraction requests, in order of precedence; one set for every guard of the class.
    // No component writes them. Read: TTenemyAI, every frame.
    static inline bool IsDistraction1 = false;
    static inline bool IsDistraction2 = false;
    static inline bool IsDistraction3 = false;

protected:
    Errand CurrentErrand() const override;

private:
    TIPTOE_REGISTERED(TTenemyAI);
};
