// A press that began before a screen appeared does nothing on it: a finger on the pause button
// at the moment of being caught lifts over the lost screen's buttons, and a finger on the floor
// as the keypad opens lifts over a digit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "game/levels/Level1Manager.h"
#include "game/player/KeyPadScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ScreenPressTest : public ::testing::Test {
protected:
    ScreenPressTest() {
        engine::Input::Reset();
        engine.scenes().SetRequestListener([this](const std::string& name) { requested.push_back(name); });
    }
    ~ScreenPressTest() override {
        engine::Input::Reset();
        Level1Manager::IsKeyFound = false;
        Level1Manager::IsExitFound = false;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.RunFrame(kFrame);
    }
    glm::vec2 Centre(const std::string& name) {
        engine::GameObject* object = engine.scene()->Find(name);
        if (!object) throw std::runtime_error("no object " + name);
        auto centre = engine::ButtonCenter(*engine.scene(), *object);
        if (!centre) throw std::runtime_error(name + " is not on screen");
        return *centre;
    }
    bool Active(const std::string& name) {
        engine::GameObject* object = engine.scene()->Find(name);
        return object && object->activeInHierarchy();
    }

    engine::Engine engine;
    std::vector<std::string> requested;
};

TEST_F(ScreenPressTest, PressFromTheLevelDoesNothingOnTheLostScreen) {
    for (const char* button : {"RetryButton", "LevelsButton", "MenuButton", "InfoButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(engine.StartScene("Level1"));
        Frames(3);
        engine::Input::InjectPointer(Centre("PauseButton"), true);
        Frames(1);
        engine::SceneManager::LoadSceneAsync("LostScreenLv1");  // seen, with the finger down
        Frames(3);
        ASSERT_EQ(engine.scene()->name(), "LostScreenLv1");
        requested.clear();
        engine::Input::InjectPointerMove(Centre(button));
        Frames(2);
        engine::Input::InjectPointer(Centre(button), false);
        Frames(3);
        EXPECT_TRUE(requested.empty()) << "no load asked for";
        EXPECT_FALSE(Active("InfoCanvas")) << "no info page opened";

        // The same button pressed afresh on the screen works.
        engine::Input::InjectPointer(Centre(button), true);
        Frames(1);
        engine::Input::InjectPointer(Centre(button), false);
        Frames(3);
        EXPECT_TRUE(!requested.empty() || Active("InfoCanvas")) << "a press begun on the screen acts";
    }
}

TEST_F(ScreenPressTest, PressOnTheFloorDoesNothingOnTheKeypadThatOpensUnderIt) {
    ASSERT_TRUE(engine.StartScene("Level1"));
    Frames(3);
    engine::Input::InjectPointer({640, 360}, true);
    Frames(2);
    // The key held and the exit reached: the manager opens the keypad.
    Level1Manager::IsKeyFound = true;
    Level1Manager::IsExitFound = true;
    Frames(2);
    ASSERT_TRUE(Active("KeypadCanvas"));
    auto* keypad = engine.scene()->Find("KeypadCanvas")->GetComponentInChildren<KeyPadScript>();
    ASSERT_NE(keypad, nullptr);
    for (const char* digit : {"Keypad1", "Keypad5", "KeypadEnter"}) {
        engine::Input::InjectPointerMove(Centre(digit));
        Frames(2);
    }
    engine::Input::InjectPointer(Centre("Keypad5"), false);
    Frames(3);
    EXPECT_EQ(keypad->KeyCodeEntered, "");
    EXPECT_FALSE(Active("WrongInput"));

    engine::Input::InjectPointer(Centre("Keypad5"), true);
    Frames(1);
    engine::Input::InjectPointer(Centre("Keypad5"), false);
    Frames(3);
    EXPECT_EQ(keypad->KeyCodeEntered, "5") << "a press begun on the keypad types";
}

}  // namespace
