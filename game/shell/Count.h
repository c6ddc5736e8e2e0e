// The game's 32-bit counts (the guards' work steps, waypoint contacts and current waypoint, the
// player's tap latch, the tutorial exit's entries) wrap round at the ends of their range
// instead of overflowing, whatever a scene or scenario set them to.
#pragma once

#include <cstdint>

namespace shell {

// Adds 1 and returns the value before it.
inline int32_t PostIncrement(int32_t& n) {
    const int32_t before = n;
    n = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    return before;
}

}  // namespace shell
