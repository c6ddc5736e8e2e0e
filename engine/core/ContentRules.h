// What a game's code relies on in scene data that general code cannot know: which tag marks
// the player (flowcharts' tapped ranges and playerEnters, the content validator's reach
// checks), which tags its code compares, what the player must be able to walk to, and checks
// of its own wiring. The game module fills these in when it loads; with no game they are empty
// and nothing is the player.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Scene;

struct ContentRules {
    using Names = std::set<std::string, std::less<>>;

    // The process's rules.
    static ContentRules& Game();

    std::string playerTag;
    Names tags;        // every tag the game's code compares
    Names reachTags;   // tags of what the player must be able to walk to
    Names reachTypes;  // component types on what the player must be able to walk to

    // Run by the content validator on every scene after its first frame; each tells what it
    // finds wrong, naming the object.
    using Report = std::function<void(const std::string& object, const std::string& message)>;
    using SceneCheck = std::function<void(const Scene& scene, const Report& report)>;
    std::vector<SceneCheck> sceneChecks;
};

}  // namespace engine
