// The flags each level's manager owns, declared here once so that the key, the exit, the sight
// detectors and the quit screen, which sit below the levels, can write and read them. Each
// manager inherits its set: Level1Manager::IsKeyFound is Level1Flags::IsKeyFound, and scenes,
// flowcharts and scenarios reach it as "Level1Manager.IsKeyFound". Every flag starts false or 0
// and keeps its value across scene loads; beside each, every component that writes or reads it.
#pragma once

#include <cstdint>

namespace shell {

struct TutoralFlags {
    // 1 once a tutorial scene has started during this run.
    // Written: 1 by TutoralManager when it starts (with the tutorial's behaviour).
    // Read: GameExitScript, every frame.
    static inline int32_t DidGameRun = 0;
    // The tutorial's key has been picked up.
    // Written: true by KeyScript in the tutorial; false by TutoralManager when it starts.
    // Read: TutoralManager, every frame.
    static inline bool IsKeyFound = false;
    // The player stands in the tutorial's exit after the tutorial allowed it.
    // Written: true by ExitScript on entering while CanEndLevel holds, false on leaving (tutorial
    // only); false by TutoralManager when it starts. Read: TutoralManager, every frame.
    static inline bool IsExitFound = false;
    // The tutorial has reached the point where the exit ends it; stays true for the run.
    // Written: true by TutoralManager while it shows the clock.
    // Read: ExitScript and Enemy1Sight, in the tutorial.
    static inline bool CanEndLevel = false;
    // A guard saw the player in the tutorial before the exit was allowed.
    // Written: true by Enemy1Sight in the tutorial; false by TutoralManager when it wakes.
    // Read: TutoralManager, every frame.
    static inline bool IsTellAbouEnemy = false;
};

struct Level1Flags {
    // Level 1's key has been picked up.
    // Written: true by KeyScript at every pickup, in any scene; false by Level1Manager when it
    // starts. Read: Level1Manager every frame; ExitScript in level 1.
    static inline bool IsKeyFound = false;
    // The player stands in level 1's exit holding the key.
    // Written: true by ExitScript on entering in level 1 with the key; false by ExitScript on
    // leaving any exit and by Level1Manager when it starts. Read: Level1Manager, every frame.
    static inline bool IsExitFound = false;
};

struct Level2Flags {
    // As Level1Flags, for level 2: KeyScript raises both levels' key flags at every pickup.
    // Written: KeyScript, ExitScript (in level 2), Level2Manager when it starts.
    // Read: Level2Manager every frame; ExitScript in level 2.
    static inline bool IsKeyFound = false;
    static inline bool IsExitFound = false;
};

struct Level3Flags {
    // The player has reached level 3's exit; leaving does not clear it.
    // Written: true by ExitScript on entering an exit outside the tutorial; false by
    // Level3Manager when it starts (with level 3's behaviour). Read: Level3Manager.
    static inline bool IsExitFound = false;
};

struct Level4Flags {
    // As Level3Flags, with Level4Manager as the owner that clears and reads it.
    static inline bool IsExitFound = false;
};

struct Level5Flags {
    // The player stands in level 5's exit.
    // Written: true by ExitScript on entering an exit outside the tutorial, false on leaving
    // any exit; false by Level5Manager when it starts.
    // Read: Level5Manager, every frame.
    static inline bool IsExitFound = false;
    // The player has walked into level 5's shop.
    // Written: true by shopLv5Script; false by Level5Manager when it starts and when a flight
    // to the exit ends, 7 s after it began. Read: Level5Manager, every frame.
    static inline bool IsShopInteracted = false;
};

}  // namespace shell
