// A single-device guard of levels 3 and 4. Its flags are raised by those levels' managers.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class Enemy1Script : public engine::Behaviour {
public:
    // 1: the guard goes to its device. Written every frame by Level3Manager ("ClockInteracted")
    // and Level4Manager ("ClockInteracted" of its first post), with their levels.
    static inline int32_t IsDistraction1 = 0;
    // Raised by Level3Manager with music system 1 (with level 3), for scenes and scenarios to see.
    static inline int32_t IsDistraction2 = 0;
    static inline int32_t x = 0;  // "Enemy1Script.x" of the scene data
};
