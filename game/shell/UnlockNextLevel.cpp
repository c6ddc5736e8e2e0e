// The win screen in play raises "Reached" to the level after the one it belongs to.
#include "game/shell/UnlockNextLevel.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "game/shell/Progress.h"
#include "game/shell/SceneCatalogue.h"

TIPTOE_REGISTER(UnlockNextLevel) { registry.Type<UnlockNextLevel>("UnlockNextLevel"); }

void UnlockNextLevel::Start() {
    const std::string scene = engine::SceneManager::activeSceneName();
    for (const shell::LevelScenes& row : shell::kLevelScenes) {
        // The tutorial's win leads to level 1, which is open from the start.
        if (row.level == shell::Level::Tutorial || scene != row.winScene) continue;
        shell::StoreLevelWon(static_cast<int>(row.level));
    }
}
