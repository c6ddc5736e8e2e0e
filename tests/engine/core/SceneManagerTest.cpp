// Scene switching through the build list: loads land at the start of the next frame, or after
// a held beat, the last request wins, refused and broken loads leave the scene in play,
// survivors and statics stay.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using Events = std::vector<std::string>;

// Writes the build list and scene files into a fresh asset folder before the engine reads it.
struct Assets {
    Assets() {
        dir.Write("scenes/build.json", R"({"scenes": ["Menu", "Level1", "Broken", "Missing"]})");
        dir.Write("scenes/Menu.json", R"({"name": "Menu", "objects": [
            {"name": "Keeper", "survivesSceneLoads": true, "components": [{"type": "CoreProbe"}]},
            {"name": "KeeperChild", "parent": "Keeper", "components": [{"type": "CoreProbe"}]},
            {"name": "Plain", "components": [{"type": "CoreProbe"}]}
        ]})");
        dir.Write("scenes/Level1.json", R"({"name": "Level1", "objects": [
            {"name": "Door", "components": [{"type": "CoreProbe", "counter": 1}]}
        ]})");
        dir.Write("scenes/Broken.json", R"({"name": "Broken", "objects": [
            {"name": "Door", "components": [{"type": "CoreProbe", "counter": "one"}]}
        ]})");
    }
    TempDir dir;
};

class SceneManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.StartScene("Menu"));
        engine.RunFrame(kFrame);
        Probe::Take();
    }
    void TearDown() override { Probe::Take(); }

    // The events since the last call, but the physics steps.
    static Events Lifecycle() {
        Events out;
        for (auto& e : Probe::Take()) {
            if (!e.ends_with(".FixedUpdate")) out.push_back(e);
        }
        return out;
    }
    engine::GameObject* Find(const char* name) const { return engine.scene()->Find(name); }

    Assets assets;
    engine::Engine engine{engine::EngineOptions{.assetDir = assets.dir.path()}};
};

TEST_F(SceneManagerTest, LoadLandsAtTheStartOfTheNextFrame) {
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 0);
    Find("Keeper")->GetComponent<Probe>()->counter = 7;
    Find("Plain")->GetComponent<Probe>()->onUpdate = [](Probe&) { engine::SceneManager::LoadSceneAsync("Level1"); };

    // The request comes from Plain's Update; the menu plays this frame out.
    engine.RunFrame(kFrame);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(Lifecycle(), (Events{"Keeper.Update", "KeeperChild.Update", "Plain.Update"}));

    engine.RunFrame(kFrame);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");
    EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 1);
    EXPECT_EQ(engine.scene()->buildIndex(), 1);
    // Plain leaves, Door wakes; the survivors (now after the new scene's own objects) keep
    // going without a second Awake or Start.
    EXPECT_EQ(Lifecycle(), (Events{"Plain.OnDisable", "Plain.OnDestroy", "Door.Awake", "Door.OnEnable", "Door.Start",
                                   "Door.Update", "Keeper.Update", "KeeperChild.Update"}));
    ASSERT_NE(Find("Keeper"), nullptr);
    EXPECT_EQ(Find("Keeper")->GetComponent<Probe>()->counter, 7);
    EXPECT_EQ(Find("KeeperChild")->parent(), Find("Keeper"));
    EXPECT_EQ(&Find("Keeper")->scene(), engine.scene());
    EXPECT_EQ(Find("Plain"), nullptr);
    EXPECT_EQ(Find("Door")->GetComponent<Probe>()->counter, 1);
}

TEST_F(SceneManagerTest, ObjectMarkedInCodeSurvivesWithItsChildrenAtTheRoot) {
    auto& carried = engine.scene()->CreateObject("Carried");
    carried.transform().SetPosition({2, 0, 0});
    auto& cargo = engine.scene()->CreateObject("Cargo", &carried);
    cargo.transform().SetLocalPosition({1, 0, 0});
    cargo.AddComponent<Probe>().counter = 3;
    engine.scene()->CreateObject("Crate", &cargo);
    engine.scene()->CreateObject("Sibling", &carried);
    cargo.DontDestroyOnLoad();  // the parent and its other children stay behind
    engine::SceneManager::LoadSceneAsync("Level1");
    engine.RunFrame(kFrame);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");
    EXPECT_EQ(Find("Carried"), nullptr);
    EXPECT_EQ(Find("Sibling"), nullptr);
    ASSERT_NE(Find("Cargo"), nullptr);
    EXPECT_EQ(Find("Cargo")->parent(), nullptr);
    EXPECT_EQ(Find("Cargo")->transform().position(), glm::vec3(3, 0, 0));  // where it stood
    EXPECT_EQ(Find("Cargo")->GetComponent<Probe>()->counter, 3);
    ASSERT_NE(Find("Cargo/Crate"), nullptr);
    EXPECT_EQ(&Find("Cargo/Crate")->scene(), engine.scene());

    // Survivors go on surviving, and the next scene's own objects do not.
    engine::SceneManager::LoadSceneAsync("Level1");
    engine.RunFrame(kFrame);
    EXPECT_NE(Find("Cargo/Crate"), nullptr);
    std::vector<std::string> names;
    for (Probe* probe : engine.scene()->FindComponents<Probe>()) names.push_back(probe->gameObject().name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cargo", "Door", "Keeper", "KeeperChild"}));
}

TEST_F(SceneManagerTest, StaticsKeepTheirValuesAcrossLoads) {
    const engine::StaticInfo* shared = engine::Registry::Get().FindStatic("CoreGadget.sharedCount");
    ASSERT_NE(shared, nullptr);
    shared->set(4);
    engine::SceneManager::LoadSceneAsync("Level1");
    engine.RunFrame(kFrame);
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "Level1");
    EXPECT_EQ(shared->get(), 4);
}

TEST_F(SceneManagerTest, TheLastRequestBeforeTheSwitchWins) {
    engine::SceneManager::LoadSceneAsync("Broken");
    engine::SceneManager::LoadSceneAsync("Level1");
    engine::SceneManager::LoadSceneAsync("Nowhere");  // refused: the last good request stands
    engine.RunFrame(kFrame);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");

    engine::SceneManager::LoadSceneAsync("Level1");
    engine::SceneManager::LoadSceneAsync("Menu");
    engine.RunFrame(kFrame);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_FALSE(engine.scenes().hasPendingLoad());
}

TEST_F(SceneManagerTest, HeldLoadLandsAfterTheBeatOfUnscaledTime) {
    engine::SceneManager::LoadSceneAsync("Level1");
    engine::SceneManager::HoldActivation(0.5f);
    engine::SceneManager::HoldActivation(0.1f);                        // a shorter hold does not cut the first
    engine::Time::SetTimeScale(0);                                     // a held frame still counts the beat
    for (int frame = 0; frame < 27; ++frame) engine.RunFrame(kFrame);  // 0.45 s
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_TRUE(engine.scenes().hasPendingLoad());
    for (int frame = 0; frame < 6; ++frame) engine.RunFrame(kFrame);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level1");
    engine::Time::SetTimeScale(1);

    // The hold ends with the load it held: the next request lands at once.
    engine::SceneManager::LoadSceneAsync("Menu");
    engine.RunFrame(kFrame);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
}

TEST_F(SceneManagerTest, RefusedAndBrokenLoadsLeaveTheSceneInPlay) {
    struct Case {
        const char* name;
        const char* scene;
        const char* message;
    } cases[] = {
        {"outside the build list", "Credits", "scene \"Credits\" is not in the build list; load refused"},
        {"a path, not a name", "../scenes/Level1", "scene \"../scenes/Level1\" is not in the build list"},
        {"broken file", "Broken",
         "Broken.json: object \"Door\", component CoreProbe, field \"counter\": wanted a whole number"},
        {"listed without a file", "Missing", "scene \"Missing\" has no file yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        engine::SceneManager::LoadSceneAsync(c.scene);
        engine.RunFrame(kFrame);
        engine.RunFrame(kFrame);
        EXPECT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_EQ(log.CountWith(c.message), 1) << log.All();
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
        EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 0);
        // The menu plays on, whole.
        EXPECT_EQ(Lifecycle(), (Events{"Keeper.Update", "KeeperChild.Update", "Plain.Update", "Keeper.Update",
                                       "KeeperChild.Update", "Plain.Update"}));
    }
}

TEST(SceneManagerBuildList, BuildIndexFollowsTheListAndRefusesUnsafeNames) {
    Assets assets;
    engine::Engine engine{engine::EngineOptions{.assetDir = assets.dir.path()}};
    auto& scenes = engine.scenes();
    EXPECT_EQ(scenes.buildList(), (std::vector<std::string>{"Menu", "Level1", "Broken", "Missing"}));
    EXPECT_EQ(scenes.BuildIndexOf("Level1"), 1);
    EXPECT_EQ(scenes.BuildIndexOf("level1"), -1);
    EXPECT_EQ(engine::SceneManager::activeBuildIndex(), -1);  // nothing in play yet
    for (const char* name : {"", "../x", "a/b", "a.json", "a\\b", "~"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::IsSafeSceneName(name));
    }
    EXPECT_TRUE(engine::IsSafeSceneName("Level 1_b-2"));

    // A build list naming a path is refused whole.
    assets.dir.Write("scenes/build.json", R"({"scenes": ["Menu", "../../etc/passwd"]})");
    LogCapture log;
    EXPECT_FALSE(scenes.LoadBuildList());
    EXPECT_TRUE(scenes.buildList().empty());
    EXPECT_EQ(log.CountWith("scene names are plain names"), 1) << log.All();
}

}  // namespace
}  // namespace coretest
