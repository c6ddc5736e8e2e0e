// The tutorial's manager. Its flags are shared with the key, the exit, the sight detectors and the quit screen.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class TutoralManager : public engine::Behaviour {
public:
    static inline int32_t DidGameRun = 0;  // 1 once a tutorial scene has started during this run
    static inline bool IsKeyFound = false;  // the tutorial's key has been picked up
    static inline bool IsExitFound = false;  // the player stands in the tutorial's exit after the tutorial allowed it
    static inline bool CanEndLevel = false;  // the tutorial has reached the point where the exit ends it
    static inline bool IsTellAbouEnemy = false;  // a guard saw the player before the exit was allowed
};
