// Running the game: headless (a fixed number of frames, or real time until quit) or in the
// window, with the loop pausing while the app is in the background.
#pragma once

#include "app/Options.h"

namespace app {

int RunGame(const Options& options);

}  // namespace app
