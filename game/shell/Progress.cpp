// Progress: the two stored integers and how they move.
#include "game/shell/Progress.h"

#include <algorithm>

#include "engine/core/Prefs.h"
#include "game/shell/LevelFlags.h"

namespace shell {

// The stored reach only ever rises. The old value is read before "Level" is written, since an
// absent "Reached" falls back to "Level": with "Level" 4 and no "Reached", replaying level 2
// stores "Reached" 4, not 2.
void StoreLevelStarted(int level) {
    const int reached = ReachedLevel();
    engine::Prefs::SetInt("Level", level);
    if (level > reached || !engine::Prefs::HasKey("Reached"))
        engine::Prefs::SetInt("Reached", std::max(level, reached));
}

void StoreLevelWon(int level) {
    const int next = std::min(level + 1, 5);
    if (next > ReachedLevel()) engine::Prefs::SetInt("Reached", next);
}

int ReachedLevel() {
    return engine::Prefs::HasKey("Reached") ? engine::Prefs::GetInt("Reached") : engine::Prefs::GetInt("Level");
}

bool IsNewPlayer() { return TutoralFlags::DidGameRun != 1 && ReachedLevel() < 1; }

}  // namespace shell
