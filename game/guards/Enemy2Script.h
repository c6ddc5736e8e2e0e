// A single-device guard of levels 3 and 4. Its flag is raised by those levels' managers.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class Enemy2Script : public engine::Behaviour {
public:
    // 1: the guard goes to its device. Written every frame by Level3Manager ("Sound1Interacted") and
    // Level4Manager ("Sound1Interacted" of its second post), with their levels.
    static inline int32_t IsDistraction1 = 0;
};
