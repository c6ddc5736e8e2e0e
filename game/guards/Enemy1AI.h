// The distractable guard of level 1 and the tutorial: the clock and music system 1 send it out;
// it clears a device's variable 1 s after its work there is done.
#pragma once

#include "game/guards/DistractableGuard.h"

class Enemy1AI : public DistractableGuard {
public:
    Enemy1AI();

    // Distraction requests, in order of precedence; one set for every guard of the class.
    // IsDistraction1 (the clock): written every frame from "ClockInteracted" by Level1Manager
    // (and by TutoralManager, with the tutorial). IsDistraction2 (music system 1): written every
    // frame from "Sound1Interacted" by Level1Manager. IsDistraction3: no component writes it.
    // Read: Enemy1AI, every frame.
    static inline bool IsDistraction1 = false;
    static inline bool IsDistraction2 = false;
    static inline bool IsDistraction3 = false;

protected:
    Errand CurrentErrand() const override;

private:
    TIPTOE_REGISTERED(Enemy1AI);
};
