// The monkey soak (tiptoe --headless --monkey SEED --seconds S [--scene NAME]): random play at
// a human rate — taps on the world and on visible buttons, the back key, gestures and axes —
// for S seconds of game time at a fixed 1/60 s frame, the same actions for the same seed. It
// follows the game through scene changes and, when the game quits, starts it again in the
// scene it began with.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "app/Options.h"

namespace app {

struct MonkeyReport {
    long frames = 0;
    long actions = 0;
    int restarts = 0;                  // times the game quit and was started again
    std::set<std::string> scenes;      // names of the scenes that played
    int configurationFaults = 0;       // log lines starting "configuration fault:"
    std::string firstFault;
    long residentHalfKb = 0;           // resident memory at half time and at the end
    long residentEndKb = 0;
    std::string startFailure;          // why the first scene did not start, or ""

    // Grown by more than 5% from half time to the end.
    bool MemoryGrew() const { return residentHalfKb > 0 && residentEndKb * 100 > residentHalfKb * 105; }
    bool Passed() const { return startFailure.empty() && configurationFaults == 0 && !MemoryGrew(); }
};

MonkeyReport PlayMonkey(const Options& options);
// Prints the summary and the memory samples; 0 when the run passed, else 1.
int RunMonkey(const Options& options);

// Resident memory of this process in KiB (from /proc/self/statm), 0 when unknown.
long ResidentKb();

} // namespace app
