// Level locks by stored progress.
#include "game/shell/LevelSelectionLock.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "game/shell/Progress.h"

TIPTOE_REGISTER(LevelSelectionLock) {
    registry.Type<LevelSelectionLock>("LevelSelectionLock")
        .Field("LockImageLv1", &LevelSelectionLock::LockImageLv1)
        .Field("LockImageLv2", &LevelSelectionLock::LockImageLv2)
        .Field("LockImageLv3", &LevelSelectionLock::LockImageLv3)
        .Field("LockImageLv4", &LevelSelectionLock::LockImageLv4)
        .Field("LockImageLv5", &LevelSelectionLock::LockImageLv5)
        .Field("levelcounter", &LevelSelectionLock::levelcounter);
}

// The system's choice: the locks follow "Reached", the highest level started or won through, rather than
// "Level", the last one started, so replaying level 1 does not lock level 2 again.
void LevelSelectionLock::Start() { levelcounter = shell::ReachedLevel(); }

// Stored 2 to 5 hide the locks of levels 1 to that number; 1 and any other value hide none.
// Nothing shows a lock again.
void LevelSelectionLock::Update() {
    if (levelcounter < 2 || levelcounter > 5) return;
    engine::Image* locks[] = {LockImageLv1, LockImageLv2, LockImageLv3, LockImageLv4, LockImageLv5};
    const char* names[] = {"LockImageLv1", "LockImageLv2", "LockImageLv3", "LockImageLv4", "LockImageLv5"};
    for (int i = 0; i < levelcounter; ++i) engine::Require(locks[i], names[i]).SetEnabled(false);
}
