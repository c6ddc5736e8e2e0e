// A single-device guard of levels 3 and 4. Its flags are raised by those levels' managers.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class Enemy1Script : public engine::Behaviour {
public:
    static inline int32_t IsDistraction1 = 0;  // 1: the guard goes to its device
    static inline int32_t IsDistraction2 = 0;  // raised with music system 1 in level 3; nothing acts on it
    static inline int32_t x = 0;  // declared only
};
