// FirstScreenScript: a new player is led into the tutorial, anyone who has played to the menu.
#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/levels/TutoralManager.h"
#include "game/shell/FirstScreenScript.h"

using shelltest::Names;

namespace {

// The menu object stays inactive while its components are added and wired, and is activated only
// once the fields are filled, so nothing that runs on activation meets a half-built menu. The
// frame after that lets the scripts start before a test calls them.
class FirstScreenScriptTest : public shelltest::ShellTest {
protected:
    FirstScreenScriptTest() {
        auto& menu = scene.CreateObject("Menu");
        menu.SetActive(false);
        menu.AddComponent<engine::AudioSource>().playOnEnable = false;
        auto& sceneScript = menu.AddComponent<SceneScript>();
        sceneScript.TingSound = "tick";
        auto& info = scene.CreateObject("InfoCanvas");
        info.SetActive(false);
        sceneScript.InfoCanvas = &info;
        engine::GameObject* pages[5];
        for (int i = 0; i < 5; ++i) pages[i] = &scene.CreateObject("Info" + std::to_string(i + 1), &info);
        sceneScript.Info1 = pages[0];
        sceneScript.Info2 = pages[1];
        sceneScript.Info3 = pages[2];
        sceneScript.Info4 = pages[3];
        sceneScript.Info5 = pages[4];
        auto& script = menu.AddComponent<FirstScreenScript>();
        script.Menu = &sceneScript;
        script.TutorialScene = "LoadingTutorial";
        menu.SetActive(true);
        Frames(1);
    }
    // DidGameRun is static and outlives the fixture, so it is put back to 0 for whatever test runs
    // next.
    ~FirstScreenScriptTest() override { TutoralManager::DidGameRun = 0; }

    // Started in the initialiser because the constructor body already creates objects in it. The
    // engine it uses belongs to the base class, which is built earlier.
    engine::Scene& scene = engine.StartEmptyScene("InitialScreen", 0);
};

// The tutorial is chosen only when DidGameRun is not exactly 1 and neither stored number shows a
// level started. Any one of those signs is enough for the menu.
TEST_F(FirstScreenScriptTest, ANewPlayerGoesToTheTutorialAndAnyoneWhoPlayedToTheMenu) {
    struct Case {
        const char* what;
        int didGameRun;
        // Empty means the key is not stored at all, which is a different case from a stored 0,
        // though both lead to the tutorial.
        std::optional<int> level;
        std::optional<int> reached;
        const char* scene;
    } cases[] = {
        {"nothing stored, no tutorial yet: a new player", 0, {}, {}, "LoadingTutorial"},
        {"a stored 0 is no level started", 0, 0, {}, "LoadingTutorial"},
        {"the tutorial started in this run (left half way, back to the first screen)", 1, {}, {}, "StartMenu"},
        {"level 1 started once", 0, 1, {}, "StartMenu"},
        {"a level started, then an early one replayed", 0, 1, 4, "StartMenu"},
        {"only the highest level kept", 0, {}, 3, "StartMenu"},
        {"an odd flag value is no tutorial", 2, {}, {}, "LoadingTutorial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional writes nothing, so old values must go first. Otherwise the Reached of
        // 3 from the sixth row would send the last one to the menu.
        engine::Prefs::DeleteAll();
        if (c.level) engine::Prefs::SetInt("Level", *c.level);
        if (c.reached) engine::Prefs::SetInt("Reached", *c.reached);
        TutoralManager::DidGameRun = c.didGameRun;
        // One fixture serves all the rows, so without clearing, the second row would find two
        // scene names and two sounds.
        requested.clear();
        played.clear();
        // The call goes through the registry by name, so renaming the operation breaks this test
        // too. A false result ends the whole test, not just this row.
        ASSERT_TRUE(engine::Registry::Get().CallOperation(*scene.Find("Menu"), "FirstScreenScript.GoOn", ""));
        EXPECT_EQ(requested, Names{c.scene});
        EXPECT_EQ(played, Names{"tick"}) << "the button ticks like every menu button";
    }
}

}  // namespace
