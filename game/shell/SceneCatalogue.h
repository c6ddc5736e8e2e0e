// The levels the game tells apart by the build index of the scene in play, each with the scene
// its win loads and the scene a guard's sighting loads. The key, the exit, the keypad and the
// sight detectors all ask this one table; a scene not in it (menus, win and lost screens) is no
// level, and none of them acts there.
#pragma once

#include <array>

namespace shell {

enum class Level { Tutorial, Level1, Level2, Level3, Level4, Level5 };

struct LevelScenes {
    int buildIndex;
    Level level;
    const char* winScene;
    bool wonAtKeypad;       // the keypad's right code loads winScene; other levels load it themselves
    const char* lostScene;  // null in the tutorial: a sighting there tells the tutorial instead
};

inline constexpr std::array<LevelScenes, 6> kLevelScenes = {{
    {2, Level::Tutorial, "WinScreen", true, nullptr},
    {5, Level::Level1, "Level1WinScreen", true, "LostScreenLv1"},
    {12, Level::Level2, "Level2WinScreen", true, "LostScreenLv2"},
    {16, Level::Level3, "Level3WinScreen", false, "LostScreenLv3"},
    {26, Level::Level4, "Level4WinScreen", false, "LostScreenLv4"},
    {31, Level::Level5, "Level5WinScreen", false, "LostScreenLv5"},
}};

// The level at a build index, or null.
const LevelScenes* LevelAt(int buildIndex);
// The row of a level.
const LevelScenes& ScenesOf(Level level);
// The level of the scene in play, or null.
const LevelScenes* CurrentLevel();
// The scene in play is that level.
bool InLevel(Level level);

}  // namespace shell
