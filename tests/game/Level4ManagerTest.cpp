// Level4Manager: progress, time and the stale exit flag at the start; every frame each post's
// variable drives its street light, its guard's flag, sight and cones; the win scene requested
// in the first frame at the exit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/flow/Flowchart.h"
#include "engine/view/MeshFilter.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/guards/CSNewVision.h"
#include "game/guards/Enemy1Script.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Script.h"
#include "game/guards/Enemy3Script.h"
#include "game/guards/Enemy4Script.h"
#include "game/guards/csAreaVision.h"
#include "game/levels/Level4Manager.h"

namespace {

// Entry i names the variable of post i + 1. The manager, the guards, their sights and their cones
// all follow that order; the street lights do not.
const char* const kVariables[4] = {"ClockInteracted", "Sound1Interacted", "Sound2Interacted", "Sound3Interacted"};

// Level 4 reduced to what its manager touches: four posts' flowcharts, four guards with their
// sight, their vision objects with both cones, and the street lights of posts 1, 3 and 4.
class Level4ManagerTest : public shelltest::ShellTest {
protected:
    Level4ManagerTest() {
        engine.scenes().SetBuildList({});  // requests are recorded, never carried out
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            auto& post = scene.CreateObject("Post" + n);
            charts[i] = &post.AddComponent<engine::Flowchart>();
            engine::FlowVariables vars;
            vars.values[kVariables[i]] = false;
            charts[i]->SetVariables(vars);
            auto& guard = scene.CreateObject("Enemy" + n);
            // Guards stand 10 units apart along x, at 0, 10, 20 and 30, and each vision object
            // shares its guard's x, raised by 0.05. The third guard and its vision object are
            // therefore both at x = 20.
            guard.transform().SetPosition({10.0f * static_cast<float>(i), 0, 0});
            guards[i] = &guard;
            sights[i] = &guard.AddComponent<Enemy1Sight>();
            auto& vision = scene.CreateObject("Enemy" + n + "Vision");
            vision.transform().SetPosition({10.0f * static_cast<float>(i), 0.05f, 0});
            // Both cones sit on one object with a single mesh filter. The cases below expect
            // exactly one of the two to be enabled after each frame.
            vision.AddComponent<engine::MeshFilter>();
            visions[i] = &vision;
            longCones[i] = &vision.AddComponent<csAreaVision>();
            shortCones[i] = &vision.AddComponent<CSNewVision>();
        }
        // Three lights serve four posts, so the numbers part after the first: StreetLight2 belongs
        // to post 3 and StreetLight3 to post 4.
        for (int i = 0; i < 3; ++i) lights[i] = &scene.CreateObject("StreetLight" + std::to_string(i + 1));

        manager = &scene.CreateObject("LevelManager").AddComponent<Level4Manager>();
        manager->Post1Flowchart = charts[0];
        manager->Post2Flowchart = charts[1];
        manager->Post3Flowchart = charts[2];
        manager->Post4Flowchart = charts[3];
        manager->Enemy1 = guards[0];
        manager->Enemy2 = guards[1];
        manager->Enemy3 = guards[2];
        manager->Enemy4 = guards[3];
        manager->Enemy1Vision = visions[0];
        manager->Enemy2Vision = visions[1];
        manager->Enemy3Vision = visions[2];
        manager->Enemy4Vision = visions[3];
        manager->StreetLight1 = lights[0];
        manager->StreetLight2 = lights[1];
        manager->StreetLight3 = lights[2];
    }
    // Static flags and the time scale survive the scene, so they are restored for whichever test
    // runs next in the process.
    ~Level4ManagerTest() override {
        engine::Time::SetTimeScale(1);
        Level4Manager::IsExitFound = false;
        Enemy1Script::IsDistraction1 = Enemy2Script::IsDistraction1 = 0;
        Enemy3Script::IsDistraction1 = Enemy4Script::IsDistraction1 = 0;
    }

    // The flags are separate statics on four classes and cannot be indexed directly, so this maps
    // a zero-based post number to its guard's flag. Every number other than 0, 1 and 2 falls
    // through to the fourth guard.
    static int32_t GuardFlag(int post) {
        switch (post) {
        case 0: return Enemy1Script::IsDistraction1;
        case 1: return Enemy2Script::IsDistraction1;
        case 2: return Enemy3Script::IsDistraction1;
        default: return Enemy4Script::IsDistraction1;
        }
    }

    engine::Scene& scene = engine.StartEmptyScene("Level4", 26);
    engine::Flowchart* charts[4] = {};
    engine::GameObject* guards[4] = {};
    Enemy1Sight* sights[4] = {};
    engine::GameObject* visions[4] = {};
    csAreaVision* longCones[4] = {};
    CSNewVision* shortCones[4] = {};
    engine::GameObject* lights[3] = {};
    Level4Manager* manager = nullptr;
};

TEST_F(Level4ManagerTest, StartStoresLevelRunsTimeAndClearsTheStaleExit) {
    engine::Prefs::SetInt("Level", 3);
    engine::Time::SetTimeScale(0);
    Level4Manager::IsExitFound = true;
    // Whole frames are run instead of just the start. If the stale flag were still set at the
    // first update, time would stop and the win scene would be requested, which the checks on both
    // would catch.
    Frames(3);

    EXPECT_EQ(engine::Prefs::GetInt("Level"), 4);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Level4Manager::IsExitFound);
    EXPECT_TRUE(requested.empty());
}

TEST_F(Level4ManagerTest, EachOperatedPostDarkensItsLightAndShortensItsGuardsSight) {
    struct Case {
        const char* name;
        bool operated[4];
    };
    // Single posts come first to show that one post does not affect another guard; "idle again"
    // then shows that lights, sight and cones all return to their first state.
    const Case cases[] = {
        {"no post: every light on, long sight, long cones", {false, false, false, false}},
        {"post 1", {true, false, false, false}},
        {"post 2: no light of its own", {false, true, false, false}},
        {"post 3", {false, false, true, false}},
        {"post 4", {false, false, false, true}},
        {"all four", {true, true, true, true}},
        {"idle again", {false, false, false, false}},
    };
    // The street light of each post: posts 1, 3 and 4 have one.
    const int lightOf[4] = {0, -1, 1, 2};
    // Lets the manager start before the first case is applied.
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four variables are rewritten, so nothing carries over from the previous case.
        for (int i = 0; i < 4; ++i) charts[i]->SetBooleanVariable(kVariables[i], c.operated[i]);
        Frames(1);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("post " + std::to_string(i + 1));
            const bool on = c.operated[i];
            EXPECT_EQ(GuardFlag(i), on ? 1 : 0);
            // As an example, the case "post 3" gives the guard at index 2 flag 1, sight 1, the
            // short cone and a dark lights[1], while the other three guards keep flag 0, sight 5
            // and the long cone.
            EXPECT_FLOAT_EQ(sights[i]->SightDist, on ? 1.0f : 5.0f);
            EXPECT_EQ(longCones[i]->enabled(), !on);
            EXPECT_EQ(shortCones[i]->enabled(), on);
            // Post 2 has -1 in the table, and the test here keeps that from being used as an array
            // index.
            if (lightOf[i] >= 0) {
                EXPECT_EQ(lights[lightOf[i]]->activeSelf(), !on);
            }
        }
    }
}

// Whatever a guard's sight set for itself, the manager's value stands every frame.
TEST_F(Level4ManagerTest, SightIsRewrittenEveryFrame) {
    Frames(1);
    // 9 is neither of the manager's two values, so reading 5 after the next frame proves a fresh
    // write, even though the post's variable did not change in between.
    sights[2]->SightDist = 9;
    Frames(1);
    EXPECT_FLOAT_EQ(sights[2]->SightDist, 5.0f);
}

TEST_F(Level4ManagerTest, ExitStopsTimeAndRequestsTheWinSceneAtOnce) {
    Frames(1);
    Level4Manager::IsExitFound = true;
    Frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // A single frame at the exit yields a single request, with no button in between.
    EXPECT_EQ(requested, std::vector<std::string>{"Level4WinScreen"});
    Frames(2);
    // The request repeats for as long as the flag stands: one from the first frame and two from
    // these make 3. The empty build list keeps the level loaded so that this can be counted.
    EXPECT_EQ(requested.size(), 3u);

    requested.clear();
    // The flag has to drop before the last frame, or that frame would add a request of its own and
    // hide what the operation does.
    Level4Manager::IsExitFound = false;
    // The operation exists and can be called by name, yet it requests nothing; in this level the
    // exit flag alone leads to the win scene.
    ASSERT_TRUE(engine::Registry::Get().CallOperation(manager->gameObject(), "Level4Manager.GotoEndLevelScene", ""));
    Frames(1);
    EXPECT_TRUE(requested.empty());
}

}  // namespace
