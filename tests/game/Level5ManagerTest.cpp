// Level5Manager and shopLv5Script: the start, the shop's dialogue, the flight of the second
// camera to the exit, deselecting a walking player, and the end at the exit.
#include "game/levels/Level5Manager.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "fixtures/game/player/PlayerScene.h"
#include "game/levels/shopLv5Script.h"

namespace {

using playertest::kFrame;
using playertest::PlayerScene;

// Where taps aim to hit the player at her starting place.
constexpr glm::vec3 kBody{0, 0.9f, 0};
constexpr glm::vec3 kExit{0, 2, 30};
constexpr glm::vec3 kCamStart{20, 2, 0};
constexpr glm::vec3 kShop{6, 0, 0};

class Level5ManagerTest : public ::testing::Test {
protected:
    Level5ManagerTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-level5-XXXXXX").string();
        // mkdtemp fills in the X characters inside the string, and a non-fatal failure is used
        // because a constructor cannot return early through an assertion.
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        m_store = pattern;
        engine::Prefs::Open(m_store);

        level.AddGround();
        level.AddCamera();
        player = &level.AddPlayer();
        tap = &level.AddTapToMove(*player);
        shopFlowchart = &level.AddObject("ShopFlowchart");
        shopFlowchart->SetActive(false);
        showCamObj = &level.AddObject("ShowCamObj");
        showCamObj->transform().SetPosition(kCamStart);
        secondaryCam = &level.AddObject("SecondaryCam");
        secondaryCam->transform().SetPosition({0, 10, -10});
        secondView = &secondaryCam->AddComponent<engine::Camera>();
        secondView->isMain = false;
        // Starts below 25, the limit up to which a flight widens this view.
        secondView->fov = 20;
        secondaryCam->SetActive(false);
        level.AddObject("ExitPosition").transform().SetPosition(kExit);
        endDoor = &level.AddObject("EndDoor");
        // Hidden at first, so that a flight can be seen to reveal it.
        endDoor->SetActive(false);
        manager = &level.AddObject("LevelManager").AddComponent<Level5Manager>();
        // The objects above carry the same names as the manager's fields, so "@" plus the field's
        // name is enough to link each one. Renaming an object without its field breaks the link.
        for (const char* field : {"ShopFlowchart", "ShowCamObj", "SecondaryCam", "ExitPosition", "EndDoor", "Player"}) {
            level.SetField(*manager, field, std::string("@") + field);
        }
        level.BuildNavMesh();
    }
    ~Level5ManagerTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_store, ignored);
    }

    // Counts the calls to ShowEndPosition since the last flight ended: 1 after the first, 2 after
    // a second during the flight, and 0 once it is over.
    int Counter() const { return PlayerScene::GetField(*manager, "counter").get<int>(); }
    // True from the call until the flight ends, which makes it the test for whether a new case may
    // begin.
    bool Flying() const { return PlayerScene::GetField(*manager, "showdoor").get<bool>(); }

    std::string m_store;
    PlayerScene level{"Level5", 31};
    engine::GameObject* player = nullptr;
    TapToMove* tap = nullptr;
    engine::GameObject* shopFlowchart = nullptr;
    engine::GameObject* showCamObj = nullptr;
    engine::GameObject* secondaryCam = nullptr;
    engine::Camera* secondView = nullptr;
    engine::GameObject* endDoor = nullptr;
    Level5Manager* manager = nullptr;
};

TEST_F(Level5ManagerTest, StartStoresFiveRunsTimeAndForgetsTheLastVisit) {
    engine::Prefs::SetInt("Level", 3);
    engine::Time::SetTimeScale(0);
    Level5Manager::IsExitFound = true;
    Level5Manager::IsShopInteracted = true;
    level.engine->StartNewComponents();

    EXPECT_EQ(engine::Prefs::GetInt("Level"), 5);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(Level5Manager::IsExitFound);
    EXPECT_FALSE(Level5Manager::IsShopInteracted);
}

TEST_F(Level5ManagerTest, OnlyThePlayerOpensTheShopAndItsDialogueStaysOpen) {
    auto& walker = level.AddBox("Walker", "Untagged", {-10, 0.9f, 0}, {0.8f, 1.8f, 0.8f}, false);
    level.AddBox("Shop", "Untagged", kShop, {3, 2, 3}, true).AddComponent<shopLv5Script>();
    // The manager's start clears the shop flag, so it must be done before anyone steps into the
    // shop.
    level.Frames(2);
    // The shop box is centred at height 0 and reaches up to 1, while the walker spans 0 to 1.8, so
    // the two overlap. The shop staying closed is therefore due to who entered, not to a missed
    // contact.
    walker.transform().SetPosition(kShop + glm::vec3(0, 0.9f, 0));
    level.Frames(3);
    EXPECT_FALSE(Level5Manager::IsShopInteracted);
    EXPECT_FALSE(shopFlowchart->activeSelf());

    // The player is moved through her agent, which steers her position, rather than through the
    // transform as the walker is.
    player->GetComponent<engine::NavMeshAgent>()->Warp(kShop);
    level.Frames(3);
    EXPECT_TRUE(Level5Manager::IsShopInteracted);
    EXPECT_TRUE(shopFlowchart->activeSelf());

    // The dialogue shows the way out; when the flight ends the flag drops, the dialogue stays.
    manager->ShowEndPosition();
    // Just past the seven seconds of a flight.
    level.Seconds(7.3f);
    EXPECT_FALSE(Level5Manager::IsShopInteracted) << "cleared when the flight ends";
    EXPECT_TRUE(shopFlowchart->activeSelf());
}

TEST_F(Level5ManagerTest, ANarrowViewWidensUntilItFirstPasses25AndAWideOneStays) {
    struct Case {
        const char* name;
        float startFov;
    };
    // The middle case sits on the limit itself: 25 is not yet past 25, so it still gets one step,
    // to about 25.07, and stops there.
    const Case cases[] = {{"from 20", 20}, {"from 25 exactly", 25}, {"from 60", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        secondView->fov = c.startFov;
        manager->ShowEndPosition();
        level.Frame();
        if (c.startFov <= 25) {
            // The view widens by 4 degrees a second, or about 0.067 a frame. From 20 the limit is
            // reached in about 1.25 seconds, well inside the two seconds that follow.
            EXPECT_NEAR(secondView->fov, c.startFov + 4 * kFrame, 1e-4f);
            level.Seconds(2.0f);
            EXPECT_GT(secondView->fov, 25);
            EXPECT_LE(secondView->fov, 25 + 4 * kFrame + 1e-4f) << "stops on the first step past 25";
        } else {
            EXPECT_EQ(secondView->fov, c.startFov);
            // The wide case waits as long as the narrow ones, so each case lasts one frame plus 2
            // + 2 + 4 seconds, longer than the flight.
            level.Seconds(2.0f);
        }
        const float reached = secondView->fov;
        level.Seconds(2.0f);
        EXPECT_EQ(secondView->fov, reached);
        level.Seconds(4.0f);  // the flight is over before the next case
        ASSERT_FALSE(Flying());
    }
}

TEST_F(Level5ManagerTest, TwoCallsMakeOneFlightThatEndsSevenSecondsAfterTheFirst) {
    level.Frame();
    manager->ShowEndPosition();
    EXPECT_TRUE(endDoor->activeSelf());
    EXPECT_TRUE(secondaryCam->activeSelf());
    EXPECT_EQ(Counter(), 1);
    level.Seconds(3.0f);
    // Called in mid-flight, this raises the count but must neither restart the flight nor prolong
    // it.
    manager->ShowEndPosition();
    EXPECT_EQ(Counter(), 2);

    // The camera glides along the arc towards the exit and looks at what it follows.
    const glm::vec3 before = showCamObj->transform().position();
    level.Frame();
    const glm::vec3 after = showCamObj->transform().position();
    // Each frame covers half a frame time, 1/120, of the arc that is left, so the steps shrink as
    // the exit nears. The expected place is worked out from the position just before the frame,
    // not from the start of the flight.
    EXPECT_LT(glm::length(after - engine::Transform::Slerp(before, kExit, kFrame * 0.5f)), 1e-3f);
    const glm::vec3 towards = glm::normalize(after - secondaryCam->transform().position());
    // A dot product above 0.999 allows an error of roughly 2.5 degrees.
    EXPECT_GT(glm::dot(secondaryCam->transform().forward(), towards), 0.999f);

    level.Seconds(3.7f);  // 6.7 s after the first call
    EXPECT_TRUE(secondaryCam->activeSelf());
    EXPECT_TRUE(Flying());
    // About 7.3 seconds after the first call. Had the second call restarted the clock, the flight
    // would last until 10 seconds.
    level.Seconds(0.6f);
    EXPECT_FALSE(secondaryCam->activeSelf());
    EXPECT_FALSE(Flying());
    EXPECT_EQ(Counter(), 0);
    EXPECT_TRUE(endDoor->activeSelf()) << "the door stays revealed";

    // No second end: the later call added no routine of its own.
    secondaryCam->SetActive(true);
    level.Seconds(4.0f);
    EXPECT_TRUE(secondaryCam->activeSelf());
}

TEST_F(Level5ManagerTest, ALaterFlightStartsWhereTheCameraTargetWasLeft) {
    level.Frame();
    manager->ShowEndPosition();
    level.Seconds(7.3f);
    ASSERT_FALSE(Flying());
    const glm::vec3 left = showCamObj->transform().position();
    EXPECT_GT(glm::distance(left, kCamStart), 5.0f) << "it has moved on the way";
    // After seven seconds at 1/120 a frame, about 3% of the arc is still left, so the target stops
    // short of the exit.
    EXPECT_GT(glm::distance(left, kExit), 0.1f) << "and not arrived";
    level.Seconds(1.0f);
    // A second without a flight leaves the target exactly where it was.
    EXPECT_EQ(showCamObj->transform().position(), left);

    manager->ShowEndPosition();
    EXPECT_TRUE(secondaryCam->activeSelf());
    level.Frame();
    // The step is measured from the place where the first flight stopped; a target sent back to
    // its start would land far from this.
    EXPECT_LT(glm::length(showCamObj->transform().position() - engine::Transform::Slerp(left, kExit, kFrame * 0.5f)),
              1e-3f);
    // One frame and 6.8 seconds fall short of seven, and the next 0.4 passes it, so the second
    // flight gets its full length too.
    level.Seconds(6.8f);
    EXPECT_TRUE(Flying());
    level.Seconds(0.4f);
    EXPECT_FALSE(Flying());
}

TEST_F(Level5ManagerTest, UnselectedMidWalkThePlayerArrivesThenIgnoresTheGround) {
    level.Frame();
    // The first tap selects the player and the next one, on the ground, sends her walking; the
    // order cannot be swapped.
    level.Tap(kBody);
    ASSERT_TRUE(TapToMove::playerSelected);
    level.Tap({0, 0, 8});
    level.Seconds(0.3f);
    ASSERT_TRUE(tap->PlayerMoving);

    manager->UnSelectPlayer();
    // Both the shared flag and the component's own one are cleared, but the walk already under way
    // is not cancelled.
    EXPECT_FALSE(TapToMove::playerSelected);
    EXPECT_FALSE(tap->PlayerSel);
    level.Seconds(6.0f);
    EXPECT_LT(glm::distance(player->transform().position(), glm::vec3(0, 0, 8)), 0.3f)
        << "the walk in progress finishes";

    // This spot is about 7 units from where she stands, so even the start of a walk would break
    // the 0.3 limit.
    level.Tap({-6, 0, 4});
    level.Seconds(1.0f);
    EXPECT_LT(glm::distance(player->transform().position(), glm::vec3(0, 0, 8)), 0.3f) << "ground taps do nothing";

    // Aims at her present place, at the same height as the first tap. The ground tap that was just
    // ignored is then repeated, so selection is the only difference between the two outcomes.
    level.Tap(player->transform().position() + glm::vec3(0, 0.9f, 0));
    ASSERT_TRUE(TapToMove::playerSelected);
    level.Tap({-6, 0, 4});
    level.Seconds(1.0f);
    EXPECT_GT(glm::distance(player->transform().position(), glm::vec3(0, 0, 8)), 1.0f) << "selected again, it walks";
}

TEST_F(Level5ManagerTest, TheExitFreezesTimeAndAsksForTheWinScreenEveryFrame) {
    level.Frames(2);
    manager->GotoEndLevelScene();
    level.Frames(2);
    EXPECT_TRUE(level.requested.empty()) << "the end button does nothing";
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // No shop visit is needed. The win screen is kept out of reach so the level stays to be watched.
    level.engine->scenes().SetBuildList({});
    Level5Manager::IsExitFound = true;
    // What the three frames write to stderr is captured and dropped, to keep it out of the test's
    // output.
    testing::internal::CaptureStderr();
    level.Frames(3);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Three frames give three requests: the manager asks again in each frame while the flag is
    // set, not just once.
    ASSERT_EQ(level.requested.size(), 3u);
    for (const std::string& name : level.requested) EXPECT_EQ(name, "Level5WinScreen");
}

}  // namespace
