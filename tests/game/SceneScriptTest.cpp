// SceneScript: start by stored level, scene loads by name, pause and info pages, the tick.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/FlowSystem.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/shell/SceneScript.h"

using shelltest::Names;

namespace {

// A level's menu: the script with its source, a pause page and an info frame of five pages.
class SceneScriptTest : public shelltest::ShellTest {
protected:
    // The menu is switched on only after the sound, the canvases and all five pages are set, since
    // a frame run with a page unset logs a fault. A new reference that the script needs must be
    // set before that last SetActive.
    SceneScriptTest() {
        auto& menu = scene.CreateObject("Menu");
        menu.SetActive(false);
        menu.AddComponent<engine::AudioSource>().playOnEnable = false;
        script = &menu.AddComponent<SceneScript>();
        script->TingSound = "tick";
        paused = &scene.CreateObject("PausedCanvas");
        paused->SetActive(false);
        info = &scene.CreateObject("InfoCanvas");
        info->SetActive(false);
        script->PausedCanvas = paused;
        script->InfoCanvas = info;
        // The pages are children of the info frame, which starts inactive, so their own active
        // flags are the ones to read while it is closed. Index 0 is Info1: array positions run one
        // behind the page numbers.
        for (int i = 0; i < 5; ++i) pages[i] = &scene.CreateObject("Info" + std::to_string(i + 1), info);
        script->Info1 = pages[0];
        script->Info2 = pages[1];
        script->Info3 = pages[2];
        script->Info4 = pages[3];
        script->Info5 = pages[4];
        menu.SetActive(true);
        Frames(1);
    }

    // Goes through the registry by name, so Call("NextInfo") runs SceneScript.NextInfo on the menu
    // object. The assertion sits in a void helper: a failed call is reported and leaves only the
    // helper, while the test body carries on.
    void Call(const std::string& operation, const std::string& arg = "") {
        ASSERT_TRUE(engine::Registry::Get().CallOperation(script->gameObject(), "SceneScript." + operation, arg));
    }
    // As a scenario's setField would: infoNumber is working state.
    void SetInfoNumber(int value) {
        // The setter wants a resolver for object references. A plain number names no object, so
        // this one finds nothing for any name.
        struct NoRefs : engine::RefResolver {
            engine::GameObject* FindObject(std::string_view) override { return nullptr; }
        } none;
        engine::Registry::Get().Find("SceneScript")->FindField("infoNumber")->set(*script, value, none);
    }
    // The number of the one page active in the hierarchy when the frame is open; 0 if not one.
    int PageShown() const {
        int shown = 0;
        for (int i = 0; i < 5; ++i) {
            // Reads the page's own flag, not its state in the hierarchy, so the answer is the same
            // with the frame closed. With pages 2 and 4 both on, shown is 2 when the loop meets
            // page 4, and the result is 0.
            if (!pages[i]->activeSelf()) continue;
            if (shown) return 0;
            shown = i + 1;
        }
        return shown;
    }

    // Initialised before the constructor body runs, which already creates objects in it.
    engine::Scene& scene = engine.StartEmptyScene("Level1", 5);
    SceneScript* script = nullptr;
    engine::GameObject* paused = nullptr;
    engine::GameObject* info = nullptr;
    engine::GameObject* pages[5] = {};
};

// Levels 1 to 4 each load their own scene; no stored value, 0, 5 and 7 all fall back to Level1.
TEST_F(SceneScriptTest, StartGameLoadsTheLevelOfTheStoredProgress) {
    struct Case {
        const char* name;
        bool stored;
        int level;
        const char* scene;
    } cases[] = {
        {"nothing stored", false, 0, "Level1"}, {"level 1", true, 1, "Level1"}, {"level 2", true, 2, "Level2"},
        {"level 3", true, 3, "Level3"},         {"level 4", true, 4, "Level4"}, {"level 5", true, 5, "Level1"},
        {"level 7", true, 7, "Level1"},         {"zero", true, 0, "Level1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes what the previous case stored; otherwise a case that stores nothing would read the
        // old level.
        engine::Prefs::DeleteAll();
        if (c.stored) engine::Prefs::SetInt("Level", c.level);
        requested.clear();
        Call("StartGame");
        // Compares the whole list, so a second request for the same scene would fail too.
        EXPECT_EQ(requested, Names{c.scene});
    }
}

// The operations run one after another on the same menu without a reset, so each starts from the
// state the last one left. Comparing the whole list of sounds catches a double tick as well as a
// missing one.
TEST_F(SceneScriptTest, EveryButtonTicksOnceButQuitting) {
    const char* operations[] = {"StartGame",   "GotoMainMenu", "PausePressed", "ResumePressed",
                                "InfoPressed", "NextInfo",     "PrevInfo",     "CloseInfo"};
    for (const char* operation : operations) {
        SCOPED_TRACE(operation);
        played.clear();
        Call(operation);
        EXPECT_EQ(played, Names{"tick"});
    }
    played.clear();
    // Kept out of the loop because it needs a scene name as its argument.
    Call("GameRestartRound", "LostScreen");
    EXPECT_EQ(played, Names{"tick"});

    played.clear();
    Call("ExitGame");
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SceneScriptTest, InfoPagesCycleBothWays) {
    Call("InfoPressed");
    // The page is read after a frame because the script's tick switches the pages; the operation
    // alone need not have done so.
    Frames(1);
    EXPECT_TRUE(info->activeSelf());
    EXPECT_EQ(PageShown(), 1);

    // Forward from 1 round past 5, then back round past 1.
    int expectedNext[] = {2, 3, 4, 5, 1};
    for (int want : expectedNext) {
        Call("NextInfo");
        Frames(1);
        EXPECT_EQ(PageShown(), want) << "after NextInfo";
    }
    // Starts from page 1, where the forward round ended, so the first step back already wraps to
    // 5. The sixth step wraps again and leaves page 5 open, so the reopening below has to reset
    // the number to show page 1.
    int expectedPrev[] = {5, 4, 3, 2, 1, 5};
    for (int want : expectedPrev) {
        Call("PrevInfo");
        Frames(1);
        EXPECT_EQ(PageShown(), want) << "after PrevInfo";
    }

    // Opening again starts at page 1.
    Call("CloseInfo");
    Call("InfoPressed");
    Frames(1);
    EXPECT_EQ(PageShown(), 1);
}

// Numbers outside 1 to 5 show page 1. The case 0 comes straight after 5, so the tick must really
// switch from page 5 to page 1 and not just leave the old page standing.
TEST_F(SceneScriptTest, OnePageShowsEvenWhileTheFrameIsHiddenAndForAnyNumber) {
    struct Case {
        int infoNumber;
        int page;
    } cases[] = {{1, 1}, {3, 3}, {5, 5}, {0, 1}, {6, 1}, {-2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.infoNumber);
        SetInfoNumber(c.infoNumber);
        Frames(1);
        EXPECT_FALSE(info->activeSelf());
        EXPECT_EQ(PageShown(), c.page);
    }
}

// No frame runs between a call and its checks: the canvas and the time scale must change within
// the operation itself.
TEST_F(SceneScriptTest, PauseAndInfoFreezeTimeAndResumeSetsFullSpeed) {
    Call("PausePressed");
    EXPECT_TRUE(paused->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Call("ResumePressed");
    EXPECT_FALSE(paused->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);

    Call("InfoPressed");
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Call("CloseInfo");
    EXPECT_FALSE(info->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // Resuming does not remember a scale set by someone else before the pause.
    engine::Time::SetTimeScale(0.5f);
    Call("PausePressed");
    Call("ResumePressed");
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// Back goes to what is on top: the pause page above a dialogue, then the dialogue's choice that
// can be cancelled; a choice that cannot be cancelled stays while back pauses.
TEST_F(SceneScriptTest, BackKeyCancelsADialogueChoiceUnderThePausePage) {
    engine::FlowDialogue& box = engine::FlowSystem::Current()->dialogue();
    // The last argument counts options from one, while the answer taken below counts from zero:
    // cancel option 2 is "Not now", which comes back as choice 1.
    const uint64_t ticket = box.ShowMenu("Guide", "Open the door?", {"Yes", "Not now"}, 2);
    Call("PausePressed");
    PressBack();
    EXPECT_FALSE(paused->activeSelf()) << "back resumes first";
    EXPECT_TRUE(box.Shows(ticket));
    PressBack();
    // Starts at 0, the index of "Yes", so reading 1 afterwards shows that the answer was written.
    size_t choice = 0;
    EXPECT_TRUE(box.TakeAnswer(ticket, choice));
    EXPECT_EQ(choice, 1u) << "the cancel option";
    EXPECT_FALSE(paused->activeSelf()) << "cancelling does not pause as well";

    // Without the fourth argument the menu has no cancel option, so back falls through to pausing.
    const uint64_t binding = box.ShowMenu("Guide", "Left or right?", {"Left", "Right"});
    PressBack();
    EXPECT_TRUE(paused->activeSelf());
    EXPECT_TRUE(box.Shows(binding)) << "a choice without a cancel option stays";
}

// Leaving for the main menu does not resume: the scale is still 0 two frames after the request,
// where ResumePressed would have set it to 1.
TEST_F(SceneScriptTest, MainMenuFromThePausePageKeepsTheGameFrozen) {
    Call("PausePressed");
    Call("GotoMainMenu");
    EXPECT_EQ(requested, Names{"StartMenu"});
    Frames(2);
    EXPECT_EQ(engine::Time::timeScale(), 0);
}

TEST_F(SceneScriptTest, RestartLoadsTheNamedSceneOfTheBuildList) {
    Call("GameRestartRound", "LostScreenLv1");
    EXPECT_EQ(requested, Names{"LostScreenLv1"});
    // The listener records the name asked for; the pending load shows that the scene manager
    // accepted it too.
    EXPECT_TRUE(engine.scenes().hasPendingLoad());
    EXPECT_EQ(LoggedWith("load refused"), 0);
}

// Only a bare name from the build list will do: paths, a name with its file extension and unknown
// names are each refused with one log line and leave no load pending.
TEST_F(SceneScriptTest, RestartWithANameOutsideTheBuildListLoadsNothing) {
    for (const char* name :
         {"../StartMenu", "scenes/StartMenu", "/etc/passwd", "..", "StartMenu.json", "NoSuchScene", ""}) {
        SCOPED_TRACE(name);
        logged.clear();
        Call("GameRestartRound", name);
        EXPECT_FALSE(engine.scenes().hasPendingLoad());
        EXPECT_EQ(LoggedWith("load refused"), 1);
        Frames(1);
        // Compares addresses, so reloading a scene of the same name would fail as well.
        EXPECT_EQ(engine.scene(), &scene) << "the menu stays";
    }
}

// The constructor has set every page, so clearing one here and running a single frame ties the one
// log line to Info3.
TEST_F(SceneScriptTest, MissingPageIsAConfigurationFault) {
    script->Info3 = nullptr;
    logged.clear();
    Frames(1);
    EXPECT_EQ(LoggedWith("Info3 is not set"), 1);
}

}  // namespace

namespace {

// The menu scenes as shipped: each loads, runs, and faults nowhere.
class MenuScenesTest : public shelltest::ShellTest {};

TEST_F(MenuScenesTest, EveryMenuSceneRunsWithoutAFault) {
    const char* scenes[] = {"InitialScreen", "StartMenu",       "LevelSelect",   "WinScreen",
                            "LostScreen",    "Level1WinScreen", "LostScreenLv1", "Level2WinScreen",
                            "LostScreenLv2", "Level3WinScreen", "LostScreenLv3", "Level4WinScreen",
                            "LostScreenLv4", "Level5WinScreen", "LostScreenLv5", "Credits",
                            "HowToPlay",     "TutorialIntro",   "Level4Intro",   "Level5Intro"};
    for (const char* name : scenes) {
        SCOPED_TRACE(name);
        logged.clear();
        ASSERT_TRUE(engine.StartScene(name));
        Frames(30);
        // Checked after 30 frames, so a menu scene that moved on to another by itself in that time
        // would fail here.
        EXPECT_EQ(sceneName(), name);
        EXPECT_EQ(LoggedWith("fault"), 0);
        EXPECT_EQ(LoggedWith("not found"), 0);
    }
}

// The tutorial and levels 4 and 5 show their intro card on the way.
TEST_F(MenuScenesTest, LoadingScenesAskForTheirLevel) {
    struct Case {
        const char* scene;
        const char* target;
    } cases[] = {{"LoadingLevel1", "Level1"},      {"LoadingLevel2", "Level2"},
                 {"LoadingLevel3", "Level3"},      {"LoadingLevel4", "Level4Intro"},
                 {"LoadingLevel5", "Level5Intro"}, {"LoadingTutorial", "TutorialIntro"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        logged.clear();
        requested.clear();
        ASSERT_TRUE(engine.StartScene(c.scene));
        Frames(1);
        // The list holds only the scene's own request, made within its first frame; starting the
        // loading scene directly adds no entry.
        EXPECT_EQ(requested, Names{c.target});
        EXPECT_EQ(LoggedWith("fault"), 0);
        Frames(1);  // the request lands before the next case starts its scene
    }
}

}  // namespace
