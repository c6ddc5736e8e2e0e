// GameExitScript: the back key asks before quitting; the picture follows the tutorial flag.
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/levels/TutoralManager.h"
#include "game/shell/GameExitScript.h"

namespace {

// Runs the script in an otherwise empty scene, with a hidden canvas that holds the two pictures.
// The back key goes through the base fixture, while the answers are called by operation name
// through the registry. The results show in the objects' own active flags and in the engine's quit
// request.
class GameExitScriptTest : public shelltest::ShellTest {
protected:
    GameExitScriptTest() {
        exitCanvas = &scene.CreateObject("ExitCanvas");
        exitCanvas->SetActive(false);
        tutorialImg = &scene.CreateObject("TutorialImg", exitCanvas);
        childImg = &scene.CreateObject("ChildImg", exitCanvas);
        script = &scene.CreateObject("Quit").AddComponent<GameExitScript>();
        script->ExitCanvas = exitCanvas;
        script->TutorialImg = tutorialImg;
        script->ChildImg = childImg;
        Frames(1);
    }
    void Call(const std::string& operation) {
        ASSERT_TRUE(engine::Registry::Get().CallOperation(script->gameObject(), "GameExitScript." + operation, ""));
    }

    // Initialized after the base fixture has made the engine and before the constructor's body,
    // which already adds objects to it.
    engine::Scene& scene = engine.StartEmptyScene("StartMenu", 1);
    GameExitScript* script = nullptr;
    engine::GameObject* exitCanvas = nullptr;
    engine::GameObject* tutorialImg = nullptr;
    engine::GameObject* childImg = nullptr;
};

TEST_F(GameExitScriptTest, BackKeyOnlyShowsTheConfirmation) {
    Frames(10);
    EXPECT_FALSE(exitCanvas->activeSelf());
    PressBack();
    EXPECT_TRUE(exitCanvas->activeSelf());
    Frames(10);
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_TRUE(requested.empty());
}

TEST_F(GameExitScriptTest, NoClosesTheConfirmationAndYesQuits) {
    PressBack();
    Call("NoExitPressed");
    EXPECT_FALSE(exitCanvas->activeSelf());
    // More frames without a key, to show that the earlier press is not acted on again.
    Frames(5);
    EXPECT_FALSE(exitCanvas->activeSelf()) << "closed until the back key again";
    EXPECT_FALSE(engine.quitRequested());

    PressBack();
    Call("YesExitPressed");
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(GameExitScriptTest, PictureFollowsWhetherTheTutorialRan) {
    struct Case {
        int didGameRun;
        // True for 1 alone: 2 shows the tutorial picture just as 0 does, so the rule is not
        // "anything but zero".
        bool child;
    } cases[] = {{0, false}, {1, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.didGameRun);
        // The flag is static and outlives the test; the last case leaves it at 0.
        TutoralManager::DidGameRun = c.didGameRun;
        Frames(1);
        // The pictures' parent canvas stays hidden here, so their own flags are read, not whether
        // they show.
        EXPECT_EQ(childImg->activeSelf(), c.child);
        EXPECT_EQ(tutorialImg->activeSelf(), !c.child);
    }
}

}  // namespace
