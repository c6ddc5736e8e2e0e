// KeyPadScript: typing, the exact comparison with the level's code, and the win scene.
#include "game/player/KeyPadScript.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

// Builds a level holding a hidden error message, a text field and a started keypad. The tests call
// the press handlers directly, then read the entry, the message, the logged wins and the scenes
// the level was asked to load.
struct Keypad {
    PlayerScene level;
    KeyPadScript* pad = nullptr;
    engine::GameObject* wrong = nullptr;
    engine::Text* field = nullptr;
    // Members initialise in declaration order, so this baseline is taken once level exists and
    // before the constructor body runs. Wins() subtracts it, so wins logged by earlier tests do
    // not count.
    int winsBefore = engine::Log::Count("Win");

    Keypad(const char* scene, int index, std::string code) : level(scene, index) {
        wrong = &level.AddObject("WrongInput");
        // Hidden beforehand, so finding it active later means a press showed it.
        wrong->SetActive(false);
        field = &level.AddObject("KeyPadText").AddComponent<engine::Text>();
        pad = &level.AddObject("Keypad").AddComponent<KeyPadScript>();
        pad->RealKeyCode = std::move(code);
        pad->KeyCodeEntered = "99";  // left over in the editor: starting empties it
        pad->WrongInput = wrong;
        pad->KeyPadText = field;
        // The keypad opens with game time stopped.
        engine::Time::SetTimeScale(0);
        // Must come last: the pad starts in this frame and needs its fields by then. Unless
        // starting emptied the leftover "99", typing 12 would give "9912".
        level.Frame();
    }
    // Calls one handler per character, so "12" runs On1Pressed and then On2Pressed. It runs no
    // frame, so a test that checks the text field has to run one itself.
    void Type(const std::string& digits) {
        for (char d : digits) {
            switch (d) {
            case '0': pad->On0Pressed(); break;
            case '1': pad->On1Pressed(); break;
            case '2': pad->On2Pressed(); break;
            case '3': pad->On3Pressed(); break;
            case '4': pad->On4Pressed(); break;
            case '5': pad->On5Pressed(); break;
            case '6': pad->On6Pressed(); break;
            case '7': pad->On7Pressed(); break;
            case '8': pad->On8Pressed(); break;
            case '9': pad->On9Pressed(); break;
            // FAIL returns from Type only: the remaining digits stay untyped while the calling
            // test goes on.
            default: FAIL() << "not a digit: " << d;
            }
        }
    }
    int Wins() const { return engine::Log::Count("Win") - winsBefore; }
};

TEST(KeyPadScriptTest, WrongEnterKeepsTheDigitsAndLaterOnesAddToThem) {
    Keypad keypad("Level1", 5, "1234");
    EXPECT_EQ(keypad.pad->KeyCodeEntered, "");
    keypad.Type("12");
    keypad.pad->OnEnterPressed();
    EXPECT_TRUE(keypad.wrong->activeSelf());
    EXPECT_EQ(keypad.pad->KeyCodeEntered, "12");
    keypad.Type("34");
    // The entry above was read straight after the press, but the field is checked only after a
    // frame.
    keypad.level.Frame();
    EXPECT_EQ(keypad.field->text, "1234") << "the field shows the digits as typed, at time scale 0 too";
    keypad.pad->OnEnterPressed();
    // The total is one, so the earlier Enter on "12" logged no win.
    EXPECT_EQ(keypad.Wins(), 1);
    EXPECT_EQ(keypad.level.requested, std::vector<std::string>{"Level1WinScreen"});
}

// The code is text, not a number: "0427" and "427" are equal as numbers but must not match here.
// The 24-digit entry would not even fit a 64-bit integer.
TEST(KeyPadScriptTest, CodesCompareExactly) {
    struct Case {
        const char* name;
        const char* code;
        const char* typed;
        bool right;
    };
    const Case cases[] = {
        {"leading zero typed", "0427", "0427", true},
        {"leading zero left out", "0427", "427", false},
        {"same digits, other order", "1234", "2134", false},
        {"one digit too many", "1234", "12345", false},
        {"a long entry has no limit", "1234", "123412341234123412341234", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Keypad keypad("Level2", 12, c.code);
        keypad.Type(c.typed);
        keypad.pad->OnEnterPressed();
        EXPECT_EQ(keypad.pad->KeyCodeEntered, c.typed);
        EXPECT_EQ(keypad.wrong->activeSelf(), !c.right);
        EXPECT_EQ(keypad.Wins(), c.right ? 1 : 0);
        EXPECT_EQ(keypad.level.requested.size(), c.right ? 1u : 0u);
    }
}

TEST(KeyPadScriptTest, ClearEmptiesTheEntryAndHidesTheMessage) {
    Keypad keypad("Tutorial", 2, "77");
    keypad.Type("78");
    keypad.pad->OnEnterPressed();
    ASSERT_TRUE(keypad.wrong->activeSelf());
    keypad.pad->OnClearPressed();
    EXPECT_EQ(keypad.pad->KeyCodeEntered, "");
    EXPECT_FALSE(keypad.wrong->activeSelf());
    keypad.level.Frame();
    EXPECT_EQ(keypad.field->text, "");
    // Had Clear left the old digits, the entry would now be "7877" and Enter would be refused.
    keypad.Type("77");
    keypad.pad->OnEnterPressed();
    EXPECT_EQ(keypad.level.requested, std::vector<std::string>{"WinScreen"});
}

// The win line and the scene request are checked apart, because levels that load nothing must
// still log the win.
TEST(KeyPadScriptTest, RightCodeLoadsTheWinSceneOfTheLevel) {
    struct Case {
        const char* scene;
        int index;
        const char* loads;  // "" for none
    };
    const Case cases[] = {
        {"Tutorial", 2, "WinScreen"},
        {"Level1", 5, "Level1WinScreen"},
        {"Level2", 12, "Level2WinScreen"},
        {"Level3", 16, ""},
        {"Level5", 31, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        Keypad keypad(c.scene, c.index, "5081");
        keypad.Type("5081");
        keypad.pad->OnEnterPressed();
        EXPECT_EQ(keypad.Wins(), 1) << "\"Win\" is logged wherever the code is right";
        std::vector<std::string> wanted;
        if (*c.loads) wanted.push_back(c.loads);
        EXPECT_EQ(keypad.level.requested, wanted);
        EXPECT_FALSE(keypad.wrong->activeSelf());
    }
}

// A right Enter neither empties the entry nor blocks the next press, so the same "31" matches
// again and makes a second request.
TEST(KeyPadScriptTest, EnterTwiceRequestsTwice) {
    Keypad keypad("Level1", 5, "31");
    keypad.Type("31");
    keypad.pad->OnEnterPressed();
    keypad.pad->OnEnterPressed();
    EXPECT_EQ(keypad.Wins(), 2);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(keypad.level.requested, (std::vector<std::string>{"Level1WinScreen", "Level1WinScreen"}));
}

}  // namespace
