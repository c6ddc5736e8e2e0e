// LevelSelectionLock: the stored "Reached" ("Level" when absent) hides the locks of the levels
// up to it; a level that starts stores "Level" and raises "Reached".
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/shell/LevelSelectionLock.h"
#include "game/shell/Progress.h"

namespace {

// Checks the progress kept in the preferences under "Level" and "Reached", and how the level
// selection and the win screens use it. The selection is built by hand in an empty scene, and the
// store has to be filled before OpenSelection, because the script reads it as it starts. The win
// screen tests start scenes by name instead and look only at the store afterwards. Each table row
// clears the store first, so the rows do not depend on their order.
class LevelSelectionLockTest : public shelltest::ShellTest {
protected:
    // A fresh level selection read from the store as it is now.
    void OpenSelection() {
        auto& scene = engine.StartEmptyScene("StartMenu", 1);
        for (int i = 0; i < 5; ++i) {
            // Every call replaces these pointers with the new scene's images, so Shown reports on
            // the latest selection opened.
            locks[i] = &scene.CreateObject("LockLv" + std::to_string(i + 1)).AddComponent<engine::Image>();
            locks[i]->sprite = "lock";
        }
        auto& panel = scene.CreateObject("Levels");
        // The panel stays inactive while the script is added and wired, so that the script does
        // not start before its five lock fields are set.
        panel.SetActive(false);
        auto& script = panel.AddComponent<LevelSelectionLock>();
        script.LockImageLv1 = locks[0];
        script.LockImageLv2 = locks[1];
        script.LockImageLv3 = locks[2];
        script.LockImageLv4 = locks[3];
        script.LockImageLv5 = locks[4];
        panel.SetActive(true);
        Frames(2);
    }
    // True means the lock is still displayed, so that level is closed; index 0 is level 1.
    std::array<bool, 5> Shown() const {
        std::array<bool, 5> out{};
        for (int i = 0; i < 5; ++i) out[i] = locks[i]->enabled();
        return out;
    }

    engine::Image* locks[5] = {};
};

TEST_F(LevelSelectionLockTest, StoredLevelHidesTheLocksUpToIt) {
    using Shown5 = std::array<bool, 5>;
    // Only 2 to 5 hide locks: a stored 3 hides the first three and leaves those of levels 4 and 5.
    // Values outside that range, 7 and -3 included, leave all five displayed.
    struct Case {
        const char* name;
        int stored;  // -1: nothing stored
        Shown5 shown;
    } cases[] = {
        {"fresh install", -1, {true, true, true, true, true}}, {"0", 0, {true, true, true, true, true}},
        {"1 hides none", 1, {true, true, true, true, true}},   {"2", 2, {false, false, true, true, true}},
        {"3", 3, {false, false, false, true, true}},           {"4", 4, {false, false, false, false, true}},
        {"5", 5, {false, false, false, false, false}},         {"7 hides none", 7, {true, true, true, true, true}},
        {"negative", -3, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::DeleteAll();
        // "Reached" is absent after the clearing, so these rows exercise the fallback to "Level".
        if (c.stored != -1) engine::Prefs::SetInt("Level", c.stored);
        OpenSelection();
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(LevelSelectionLockTest, ReachedKeepsLaterLevelsOpenAfterAnEarlyOneIsReplayed) {
    using Shown5 = std::array<bool, 5>;
    struct Case {
        const char* name;
        int level;    // -1: nothing stored
        int reached;  // -1: nothing stored
        int started;  // the level started before the selection opens; 0: none
        int wantLevel, wantReached;
        Shown5 shown;
    } cases[] = {
        {"level 4 reached, level 1 replayed", 4, 4, 1, 1, 4, {false, false, false, false, true}},
        {"stored before Reached existed", 3, -1, 1, 1, 3, {false, false, false, true, true}},
        {"a higher level raises it", 2, 2, 3, 3, 3, {false, false, false, true, true}},
        {"fresh install, level 1", -1, -1, 1, 1, 1, {true, true, true, true, true}},
        {"Reached alone", -1, 2, 0, 0, 2, {false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::DeleteAll();
        if (c.level != -1) engine::Prefs::SetInt("Level", c.level);
        if (c.reached != -1) engine::Prefs::SetInt("Reached", c.reached);
        // The old "Level" has to count before it is overwritten: with 3 stored, no "Reached" and
        // level 1 started, "Level" becomes 1 while "Reached" becomes 3.
        if (c.started) shell::StoreLevelStarted(c.started);
        // The row that stores only "Reached" expects 0 here, which is what GetInt gives for a
        // missing key.
        EXPECT_EQ(engine::Prefs::GetInt("Level"), c.wantLevel)
            << "the start button continues at the last level started";
        EXPECT_EQ(engine::Prefs::GetInt("Reached"), c.wantReached);
        OpenSelection();
        EXPECT_EQ(Shown(), c.shown);
    }
}

// The store is not cleared here, so the test needs "Reached" to be absent at the start; a stored
// one would take precedence over the 3.
TEST_F(LevelSelectionLockTest, ProgressIsReadWhenItStarts) {
    engine::Prefs::SetInt("Level", 3);
    OpenSelection();
    engine::Prefs::SetInt("Level", 5);
    Frames(3);
    EXPECT_EQ(Shown(), (std::array<bool, 5>{false, false, false, true, true})) << "a later level changes nothing";
}

}  // namespace

namespace {

// The win screens as shipped: each opens the level after its own, and none closes one.
class WinScreenUnlockTest : public shelltest::ShellTest {};

TEST_F(WinScreenUnlockTest, AWinScreenOpensTheNextLevel) {
    // A win screen raises "Reached" to its own level plus one, at most 5, and never lowers it:
    // level 1 won with 4 reached stays at 4. With nothing reached, winning level 2 stores 3. The
    // plain win screen and the lost screen leave the store alone.
    struct Case {
        const char* scene;
        int level, reached;  // stored before the screen; -1: nothing
        int wantReached;     // -1: still nothing
    } cases[] = {
        {"Level1WinScreen", 1, 1, 2},  {"Level2WinScreen", 2, 2, 3}, {"Level3WinScreen", 3, 3, 4},
        {"Level4WinScreen", 4, 4, 5},  {"Level5WinScreen", 5, 5, 5}, {"Level1WinScreen", 1, 4, 4},
        {"Level2WinScreen", 2, -1, 3}, {"WinScreen", -1, -1, -1},    {"LostScreenLv2", 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " after reaching " + std::to_string(c.reached));
        engine::Prefs::DeleteAll();
        if (c.level != -1) engine::Prefs::SetInt("Level", c.level);
        if (c.reached != -1) engine::Prefs::SetInt("Reached", c.reached);
        ASSERT_TRUE(engine.StartScene(c.scene));
        Frames(2);
        // Presence is checked apart from the value, since GetInt alone could not tell a missing
        // key from a stored 0.
        EXPECT_EQ(engine::Prefs::HasKey("Reached"), c.wantReached != -1);
        if (c.wantReached != -1) {
            EXPECT_EQ(engine::Prefs::GetInt("Reached"), c.wantReached);
        }
        EXPECT_EQ(engine::Prefs::HasKey("Level"), c.level != -1) << "the start button's level stays";
        if (c.level != -1) {
            EXPECT_EQ(engine::Prefs::GetInt("Level"), c.level);
        }
    }
}

}  // namespace
