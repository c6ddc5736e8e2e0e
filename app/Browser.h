// The game in a web page: the engine's frame runs as the page's animation callback, and a
// small query answers the page's tests (scene, objects, saved values).
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

// Hands the loop to the browser; does not return while the page is open.
int RunInBrowser(engine::Engine& engine);

// request: {"object": name?, "world": [x, y, z]?, "prefs": [key...]?}. The answer: {"scene",
// "frame", "drawable": [w, h], "prefs": {key: value or null}, "world": screen point, "object":
// {"active", "position", "screen"}}; a screen point is a button's centre or the projected
// position, in drawable pixels from the top left.
std::string AnswerQuery(const std::string& request);

}  // namespace app
