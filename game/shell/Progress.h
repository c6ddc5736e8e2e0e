// Stored progress: "Level" is the last level started (the start button continues there);
// "Reached" is the highest level ever started or earned by a win, which the level selection's
// locks follow, so replaying an early level never locks a later one again. An absent "Reached" means "Level".
#pragma once

namespace shell {

// A level stores its number when it starts: "Level" always, "Reached" when it is higher.
void StoreLevelStarted(int level);
// A won level raises "Reached" to the level after it (5 at most); "Level" is left alone.
void StoreLevelWon(int level);
int ReachedLevel();
// No tutorial started in this run and no level ever started: the first screen then leads into
// the tutorial. A player who leaves the tutorial half way is led there again next time, until a
// level has been started.
bool IsNewPlayer();

}  // namespace shell
