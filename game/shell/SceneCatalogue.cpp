// The scene catalogue: looking a build index up.
#include "game/shell/SceneCatalogue.h"

#include <cassert>

#include "engine/core/SceneManager.h"

namespace shell {

// Looks rows up by linear scan of the constexpr table, so returned pointers and references stay
// valid for the whole run.
const LevelScenes* LevelAt(int buildIndex) {
    for (const LevelScenes& row : kLevelScenes) {
        if (row.buildIndex == buildIndex) return &row;
    }
    return nullptr;
}

const LevelScenes& ScenesOf(Level level) {
    for (const LevelScenes& row : kLevelScenes) {
        if (row.level == level) return row;
    }
    // Without assertions, an unmatched level falls through to the first row, the tutorial's.
    assert(false && "every level has a row");
    return kLevelScenes.front();
}

const LevelScenes* CurrentLevel() { return LevelAt(engine::SceneManager::activeBuildIndex()); }

bool InLevel(Level level) {
    const LevelScenes* row = CurrentLevel();
    return row && row->level == level;
}

}  // namespace shell
