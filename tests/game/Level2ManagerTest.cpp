// Level2Manager: progress and time at the start, the key display and the keypad.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "game/levels/Level1Manager.h"
#include "game/levels/Level2Manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The constructor builds the scene and wires the manager but runs no frame, so each test decides
// what the static flags, the stored level and the time scale hold before the manager starts.
class Level2ManagerTest : public ::testing::Test {
protected:
    Level2ManagerTest() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer rather
        // than a literal. A failure is added instead of asserted because the fatal assertions
        // return from the function and cannot be used in a constructor.
        std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-levels-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        m_store = pattern;
        engine::Prefs::Open(m_store);

        key = &scene.CreateObject("Key");
        keyImage = &scene.CreateObject("KeyImage");
        keypad = &scene.CreateObject("KeypadCanvas");
        keypad->SetActive(false);
        manager = &scene.CreateObject("LevelManager").AddComponent<Level2Manager>();
        manager->KeypadCanvas = keypad;
        manager->KeyObject = key;
        manager->KeyImage = keyImage;
    }
    ~Level2ManagerTest() override {
        // The error_code overload reports a failed removal without throwing, which matters because
        // an exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_store, ignored);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.RunFrame(kFrame);
    }

    std::string m_store;
    engine::Engine engine;
    // The initialiser calls into engine, so engine must stay declared above it; members are built
    // in declaration order.
    engine::Scene& scene = engine.StartEmptyScene("Level2", 12);
    engine::GameObject* key = nullptr;
    engine::GameObject* keyImage = nullptr;
    engine::GameObject* keypad = nullptr;
    Level2Manager* manager = nullptr;
};

TEST_F(Level2ManagerTest, StartStoresLevelRunsTimeAndForgetsTheLastAttempt) {
    // Each value is set to the opposite of what is expected below, so a check passes only if the
    // start itself wrote the value.
    engine::Prefs::SetInt("Level", 1);
    engine::Time::SetTimeScale(0);
    Level2Manager::IsKeyFound = true;
    Level2Manager::IsExitFound = true;
    engine.StartNewComponents();

    EXPECT_EQ(engine::Prefs::GetInt("Level"), 2);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Level2Manager::IsKeyFound);
    EXPECT_FALSE(Level2Manager::IsExitFound);
}

TEST_F(Level2ManagerTest, KeyAndKeypadFollowItsOwnFlagsOnly) {
    struct Case {
        const char* name;
        bool keyFound, exitFound, level1Key, level1Exit;
        bool keyShown, iconShown, keypadShown;
        float timeScale;
    };
    const Case cases[] = {
        {"neither", false, false, false, false, true, false, false, 1},
        {"key held, exit not reached", true, false, false, false, false, true, false, 1},
        {"exit without the key", false, true, false, false, true, false, false, 1},
        {"level 1's flags do not count here", false, false, true, true, true, false, false, 1},
        {"key held at the exit", true, true, false, false, false, true, true, 0},
    };
    // The start clears both flags, so it has to be over before the first case sets them.
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to 1 before each case, so the 0 expected at the end can only come from the manager.
        engine::Time::SetTimeScale(1);
        Level2Manager::IsKeyFound = c.keyFound;
        Level2Manager::IsExitFound = c.exitFound;
        Level1Manager::IsKeyFound = c.level1Key;
        Level1Manager::IsExitFound = c.level1Exit;
        Frames(1);
        EXPECT_EQ(key->activeSelf(), c.keyShown);
        EXPECT_EQ(keyImage->activeSelf(), c.iconShown);
        EXPECT_EQ(keypad->activeSelf(), c.keypadShown);
        EXPECT_EQ(engine::Time::timeScale(), c.timeScale);
    }
}

}  // namespace
