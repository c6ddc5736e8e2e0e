// The clock's guard of levels 3 and 4: one integer flag sends it to its one clock. It stops
// walking as it meets a device, widens most once walking, and clears the clock's variable the
// moment its work is done and again a second later.
#pragma once

#include <cstdint>

#include "game/guards/DistractableGuard.h"

// Its flags: IsDistraction1 (1: the clock) is written every frame by Level3Manager from
// "ClockInteracted" and by Level4Manager from "ClockInteracted" of its first post; only
// Enemy1Script reads it.
class Enemy1Script : public OneFlagGuard<Enemy1Script> {
public:
    Enemy1Script();

    // Raised by Level3Manager with music system 1; no guard acts on it.
    static inline int32_t IsDistraction2 = 0;
    static inline int32_t x = 0;  // "Enemy1Script.x" of the scene data; nothing reads it

private:
    TIPTOE_REGISTERED(Enemy1Script);
};
