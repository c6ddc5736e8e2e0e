// The guards' 32-bit counts (work steps, waypoint contacts, the current waypoint) wrap round
// at the ends of their range instead of overflowing, whatever a scene or scenario set them to.
#pragma once

#include <cstdint>

namespace guards {

// Adds 1 and returns the value before it.
inline int32_t PostIncrement(int32_t& n) {
    const int32_t before = n;
    n = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    return before;
}

} // namespace guards
