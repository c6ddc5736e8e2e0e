// ExitScript: which exit flags entering and leaving raise and lower in each scene, the
// find-the-key screen, and the tutorial's exit dialogue.
#include "game/player/ExitScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "fixtures/game/player/PlayerScene.h"
#include "game/levels/Level1Manager.h"
#include "game/levels/Level2Manager.h"
#include "game/levels/Level3Manager.h"
#include "game/levels/Level4Manager.h"
#include "game/levels/Level5Manager.h"
#include "game/levels/TutoralManager.h"
#include "game/player/KeyScript.h"

namespace {

using playertest::PlayerScene;

// The exit's trigger is a 2-unit cube centred at (0, 1, 5), so it spans z 4 to 6. kInside is the
// middle of its floor, and kOutside lies 9 units in front of its near face.
constexpr glm::vec3 kInside{0, 0, 5};
constexpr glm::vec3 kOutside{0, 0, -5};

// Builds one scene with an exit, a player outside it and the two objects the exit switches. Both
// objects start inactive, so finding one active later means the exit, or the test itself, turned
// it on. The "@" strings repeat the names given to those objects, so the two must change together.
// The pointers refer into level and are good only as long as it lives.
struct ExitLevel {
    PlayerScene level;
    engine::GameObject* player = nullptr;
    engine::GameObject* dialogue = nullptr;
    engine::GameObject* keyCanvas = nullptr;
    ExitScript* exit = nullptr;

    ExitLevel(const char* name, int index) : level(name, index) {
        dialogue = &level.AddObject("SecondFlowchart");
        dialogue->SetActive(false);
        keyCanvas = &level.AddObject("GetKeyCanvas");
        keyCanvas->SetActive(false);
        exit =
            &level.AddBox("Exit", "Untagged", kInside + glm::vec3(0, 1, 0), {2, 2, 2}, true).AddComponent<ExitScript>();
        level.SetField(*exit, "SecondFlowchart", "@SecondFlowchart");
        level.SetField(*exit, "GetKeyCanvas", "@GetKeyCanvas");
        player = &level.AddPlayer(kOutside);
        level.Frames(2);
    }
    // Moves the player in one jump, touching nothing on the way, then runs four frames so that the
    // entry or the leaving has reached the script before a test looks.
    void Walk(glm::vec3 to) {
        player->transform().SetPosition(to);
        level.Frames(4);
    }
};

// Filled by position in the rows below, so the fields must stay in level order. The tutorial's own
// exit flag is not among them, and its tests read it directly.
struct ExitFlags {
    bool level1, level2, level3, level4, level5;
};

ExitFlags ReadExitFlags() {
    return {Level1Manager::IsExitFound, Level2Manager::IsExitFound, Level3Manager::IsExitFound,
            Level4Manager::IsExitFound, Level5Manager::IsExitFound};
}

// Compares field by field with EXPECT, so a failure names the level and the remaining flags are
// still checked.
void ExpectFlags(const ExitFlags& seen, const ExitFlags& wanted) {
    EXPECT_EQ(seen.level1, wanted.level1);
    EXPECT_EQ(seen.level2, wanted.level2);
    EXPECT_EQ(seen.level3, wanted.level3);
    EXPECT_EQ(seen.level4, wanted.level4);
    EXPECT_EQ(seen.level5, wanted.level5);
}

// Entering in any of the level scenes listed raises the flags of levels 3, 4 and 5 together,
// whereas levels 1 and 2 need both their own scene and their own key. Leaving lowers 1, 2 and 5.
// The tutorial row expects none of them to move.
TEST(ExitScriptTest, EnteringAndLeavingByScene) {
    struct Case {
        const char* name;
        const char* scene;
        int index;
        bool level1Key, level2Key;
        ExitFlags inside;
        // Whether the find-the-key screen is up while the player stands inside. Only levels 1 and
        // 2 ask, and each looks at its own key: in scene 12, level 1's key alone still brings the
        // screen up.
        bool askForKey;
        ExitFlags outside;
    };
    const Case cases[] = {
        {"level 1 without the key",
         "Level1",
         5,
         false,
         false,
         {false, false, true, true, true},
         true,
         {false, false, true, true, false}},
        {"level 1 with the key",
         "Level1",
         5,
         true,
         true,
         {true, false, true, true, true},
         false,
         {false, false, true, true, false}},
        {"level 2 with the key",
         "Level2",
         12,
         true,
         true,
         {false, true, true, true, true},
         false,
         {false, false, true, true, false}},
        {"level 2 with only level 1's key",
         "Level2",
         12,
         true,
         false,
         {false, false, true, true, true},
         true,
         {false, false, true, true, false}},
        {"level 3 needs no key",
         "Level3",
         16,
         false,
         false,
         {false, false, true, true, true},
         false,
         {false, false, true, true, false}},
        {"level 5 holding keys sets no level 1 or 2 flag",
         "Level5",
         31,
         true,
         true,
         {false, false, true, true, true},
         false,
         {false, false, true, true, false}},
        {"tutorial sets no level flag",
         "Tutorial",
         2,
         true,
         true,
         {false, false, false, false, false},
         false,
         {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExitLevel exit(c.scene, c.index);
        // The key flags are static, so each row writes both rather than relying on the row before,
        // and does so before the entry whose outcome they decide.
        Level1Manager::IsKeyFound = c.level1Key;
        Level2Manager::IsKeyFound = c.level2Key;
        exit.Walk(kInside);
        ExpectFlags(ReadExitFlags(), c.inside);
        EXPECT_EQ(exit.keyCanvas->activeSelf(), c.askForKey);
        exit.Walk(kOutside);
        {
            SCOPED_TRACE("after leaving: levels 3 and 4 keep theirs");
            ExpectFlags(ReadExitFlags(), c.outside);
        }
        EXPECT_FALSE(exit.keyCanvas->activeSelf());
    }
}

// Unlike the table above, this never sets IsKeyFound itself: the flag has to come from the player
// touching the key, which links KeyScript to the exit.
TEST(ExitScriptTest, Level1ExitOpensOnceTheKeyIsPickedUp) {
    ExitLevel exit("Level1", 5);
    // The key spans x 4.5 to 5.5 around z 0, well clear of the exit, so walking to (5, 0, 0) picks
    // it up without entering the exit.
    auto& key = exit.level.AddBox("Key", "Untagged", {5, 0.5f, 0}, {1, 1, 1}, true);
    key.AddComponent<engine::AudioSource>().playOnEnable = false;
    key.AddComponent<KeyScript>().TongSOund = "chime";
    exit.level.Frame();
    exit.Walk(kInside);
    EXPECT_TRUE(exit.keyCanvas->activeSelf());
    EXPECT_FALSE(Level1Manager::IsExitFound);
    exit.Walk(kOutside);
    EXPECT_FALSE(exit.keyCanvas->activeSelf());
    exit.Walk({5, 0, 0});
    ASSERT_TRUE(Level1Manager::IsKeyFound);
    exit.Walk(kInside);
    EXPECT_TRUE(Level1Manager::IsExitFound);
    EXPECT_FALSE(exit.keyCanvas->activeSelf());
}

TEST(ExitScriptTest, TutorialDialogueStartsOnTheFirstEntryOnly) {
    ExitLevel exit("Tutorial", 2);
    // Entering in the tutorial does not bring this screen up, so it is switched on by hand to give
    // the leaving something to hide.
    exit.keyCanvas->SetActive(true);
    exit.Walk(kInside);
    EXPECT_TRUE(exit.dialogue->activeSelf());
    EXPECT_FALSE(TutoralManager::IsExitFound) << "the tutorial has not allowed the exit yet";
    exit.Walk(kOutside);
    EXPECT_FALSE(exit.dialogue->activeSelf());
    EXPECT_FALSE(exit.keyCanvas->activeSelf()) << "every leaving hides the find-the-key screen";

    TutoralManager::CanEndLevel = true;
    exit.Walk(kInside);
    EXPECT_TRUE(TutoralManager::IsExitFound);
    EXPECT_FALSE(exit.dialogue->activeSelf()) << "later entries do not restart the dialogue";
    // Both entries were counted, including the second one, which started no dialogue.
    EXPECT_EQ(PlayerScene::GetField(*exit.exit, "counter").get<int>(), 2);
    exit.Walk(kOutside);
    EXPECT_FALSE(TutoralManager::IsExitFound);
}

// The entry count is a 32-bit number a scene or scenario may set anywhere: at its top it wraps
// round, and only an entry that finds it at 0 starts the dialogue.
TEST(ExitScriptTest, TutorialEntryCountWrapsAtItsTop) {
    // An entry that finds 2147483647 leaves -2147483648. Signed overflow is undefined in C++, so
    // the script cannot rely on a plain increment of an int here.
    ExitLevel exit("Tutorial", 2);
    exit.level.SetField(*exit.exit, "counter", std::numeric_limits<int32_t>::max());
    exit.Walk(kInside);
    EXPECT_FALSE(exit.dialogue->activeSelf());
    EXPECT_EQ(PlayerScene::GetField(*exit.exit, "counter").get<int32_t>(), std::numeric_limits<int32_t>::min());
    exit.Walk(kOutside);
    // From -1, the first entry finds -1 and leaves 0, and the second finds 0 and starts the
    // dialogue. The walk out between them is needed because staying inside is not a new entry.
    exit.level.SetField(*exit.exit, "counter", -1);
    exit.Walk(kInside);
    exit.Walk(kOutside);
    exit.Walk(kInside);
    EXPECT_TRUE(exit.dialogue->activeSelf()) << "counted round to 0, the dialogue starts";
}

// The player stays outside while another box is put in the middle of the exit. In level 1 without
// the key, a player there would bring up the screen and raise level 3's flag, so those two are the
// signs checked.
TEST(ExitScriptTest, OtherCollidersAreIgnored) {
    ExitLevel exit("Level1", 5);
    auto& guard = exit.level.AddBox("Guard", "Untagged", {8, 1, 8}, {0.8f, 1.8f, 0.8f}, false);
    exit.level.Frame();
    guard.transform().SetPosition(kInside + glm::vec3(0, 1, 0));
    exit.level.Frames(4);
    EXPECT_FALSE(exit.keyCanvas->activeSelf());
    EXPECT_FALSE(Level3Manager::IsExitFound);
}

}  // namespace
