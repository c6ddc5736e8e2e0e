// The play-test driver (--drive): the game in its window at a fixed frame time, frozen between
// commands read one a line from stdin, each answered by one line on stdout. A tester gets what
// the screen shows and nothing more: screen taps, keys, gestures, time, pictures.
#pragma once

#include "app/Options.h"

namespace app {

// 0 at the end of stdin or on quit; 2 without a display or a window.
int RunDrive(const Options& options);

}  // namespace app
