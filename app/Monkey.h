// The monkey soak (tiptoe --headless --monkey SEED --seconds S [--scene NAME]): random play at
// a human rate — taps on the world and on visible buttons, the back key, gestures and axes —
// for S seconds of game time at a fixed 1/60 s frame, the same actions for the same seed. It
// follows the game through scene changes and, when the game quits, starts it again in the
// scene it began with.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

struct MonkeyReport {
    long frames = 0;
    long actions = 0;
    int restarts = 0;              // times the game quit and was started again
    std::set<std::string> scenes;  // names of the scenes that played
    int configurationFaults = 0;   // log lines starting "configuration fault:"
    std::string firstFault;
    // Live heap bytes each time a scene had just loaded, by scene, counted only after every
    // loadable scene of the build list has loaded once (so a first visit is never growth).
    std::map<std::string, std::vector<long>> liveOnEntryKb;
    std::string startFailure;  // why the first scene did not start, or ""

    struct Growth {
        std::string scene;  // "" when no scene was entered twice
        long firstKb = 0, lastKb = 0;
    };
    // The scene whose live memory on its last entry exceeds its first by the most.
    Growth LargestGrowth() const;
    // A leak, not a wobble: more than a fifth over the first entry and more than 1 MiB.
    bool MemoryGrew() const;
    bool Passed() const { return startFailure.empty() && configurationFaults == 0 && !MemoryGrew(); }
};

MonkeyReport PlayMonkey(const Options& options);
// Prints the summary and the memory samples; 0 when the run passed, else 1.
int RunMonkey(const Options& options);

// Heap bytes the program holds now, in KiB (the sanitizer's allocator statistics when it runs,
// else the C library's), freed memory and quarantine not included.
long LiveHeapKb();

}  // namespace app
