// The distractable guard of level 1 that music system 2 sends out. It stops walking as it meets
// a device; a clock is cleared the moment its work is done, a music system 1 s after.
#pragma once

#include "game/guards/DistractableGuard.h"

class Enemy2AI : public DistractableGuard {
public:
    Enemy2AI();

    // Distraction requests, in order of precedence; one set for every guard of the class.
    // IsDistraction1 (music system 2): written every frame from "Sound2Interacted" by
    // Level1Manager. IsDistraction2, IsDistraction3: no component writes them.
    // Read: Enemy2AI, every frame.
    static inline bool IsDistraction1 = false;
    static inline bool IsDistraction2 = false;
    static inline bool IsDistraction3 = false;

protected:
    Errand CurrentErrand() const override;

private:
    TIPTOE_REGISTERED(Enemy2AI);
};
