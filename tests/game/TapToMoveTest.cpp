// TapToMove: the selection latch, ground taps, the walk flag, portraits and the follow camera.
#include "game/player/TapToMove.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/MeshRenderer.h"
#include "fixtures/game/player/PlayerScene.h"
#include "game/player/CameraFollower.h"
#include "game/player/InteractionScript.h"

namespace {

using playertest::PlayerScene;

constexpr glm::vec3 kBody{0, 0.9f, 0};     // the middle of the player's capsule
constexpr glm::vec3 kNearGround{3, 0, 8};  // about 18 units of ray from the camera
constexpr glm::vec3 kOffset{0, 12, -8};    // the camera's place relative to the player

// Each test gets a fresh scene with ground, camera, player, follower and the four portrait
// objects. Taps go in through the scene's pointer helpers, and results are read from the agent,
// the animator, the follower and the portraits. The selection itself is a static of TapToMove, so
// tests read and set it through the class and not through tap.
class TapToMoveTest : public ::testing::Test {
protected:
    // The objects come first and TapToMove last, because its camera and portrait references point
    // at them. One frame runs at the end, so a test's body begins with a component that has
    // already been updated once.
    TapToMoveTest() {
        level.AddGround();
        level.AddCamera();
        player = &level.AddPlayer();
        agent = player->GetComponent<engine::NavMeshAgent>();
        animator = player->GetComponent<engine::Animator>();
        follower = &level.camera->gameObject().AddComponent<CameraFollower>();
        follower->Offset = kOffset;
        follower->Player = player;
        face1 = &level.AddObject("PlayerFace1");
        black1 = &level.AddObject("BlackFillImage1");
        face2 = &level.AddObject("PlayerFace2");
        black2 = &level.AddObject("BlackFillImage2");
        tap = &player->AddComponent<TapToMove>();
        tap->CameraObj = &level.camera->gameObject();
        tap->PlayerFace1 = face1;
        tap->BlackFillImage1 = black1;
        tap->PlayerFace2 = face2;
        tap->BlackFillImage2 = black2;
        level.BuildNavMesh();
        level.Frame();
    }

    // Reads the latch count by field name on each call, so the value is current even after
    // SetField has changed it.
    int Counter() const { return PlayerScene::GetField(*tap, "counter").get<int>(); }
    // The portraits work as opposite pairs: the first face and its fill show while the player is
    // selected, the second pair while it is not. Checking all four also catches a state where both
    // pairs show.
    void ExpectSelectedPortraits(bool selected) {
        EXPECT_EQ(face1->activeSelf(), selected);
        EXPECT_EQ(black1->activeSelf(), selected);
        EXPECT_EQ(face2->activeSelf(), !selected);
        EXPECT_EQ(black2->activeSelf(), !selected);
    }
    // A tap on the body toggles, so this needs a player that is not selected and a latch count of
    // 0. The ASSERT leaves only this helper when it fails; the calling test records the failure
    // and runs on.
    void Select() {
        level.Tap(kBody);
        ASSERT_TRUE(TapToMove::playerSelected);
    }
    // Runs until the agent has stopped walking, at most seconds of game time.
    bool WalkUntilStopped(float seconds) {
        // Counts game time in whole frames, so a walk that never ends costs a bounded number of
        // frames.
        for (float t = 0; t < seconds; t += playertest::kFrame) {
            level.Frame();
            // The follower goes off one frame after PlayerMoving drops. Waiting for both means the
            // walk flag, which lags by the same frame, has settled too when this returns.
            if (!tap->PlayerMoving && !follower->enabled()) return true;
        }
        // The time ran out with the player still walking; callers assert on the result.
        return false;
    }

    PlayerScene level;
    // These pointers are borrowed from objects in level's scene and stay null until the
    // constructor has filled them.
    engine::GameObject* player = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
    CameraFollower* follower = nullptr;
    engine::GameObject *face1 = nullptr, *black1 = nullptr, *face2 = nullptr, *black2 = nullptr;
    TapToMove* tap = nullptr;
};

// Splits one tap into its press frame and its release frame to show the lag. The press sets
// playerSelected at once, while PlayerSel and the portraits drawn from it change in the frame
// after.
TEST_F(TapToMoveTest, ShortTapSelectsAndPortraitsSwitchTheNextFrame) {
    ExpectSelectedPortraits(false);
    level.Press(kBody);
    level.Frame();
    EXPECT_TRUE(TapToMove::playerSelected);
    EXPECT_TRUE(tap->PlayerSel == false) << "the copy is taken before the pointer step";
    {
        SCOPED_TRACE("portraits still show the frame before");
        ExpectSelectedPortraits(false);
    }
    level.Release();
    level.Frame();
    EXPECT_TRUE(tap->PlayerSel);
    ExpectSelectedPortraits(true);
}

TEST_F(TapToMoveTest, SecondTapToggleDependsOnTheLatch) {
    struct Case {
        const char* name;
        int framesBetween;  // pointer up between the two taps
        bool selectedAfter;
    };
    const Case cases[] = {
        {"within 0.1 s the latch is still closed", 2, true},
        {"after 0.1 s the second tap deselects", 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapToMove::playerSelected = false;
        level.Frames(12);  // any latch from the case before re-arms
        // A tap toggles only when it finds the count at 0, so a latch still closed from the
        // previous case would spoil the first tap here.
        ASSERT_EQ(Counter(), 0);
        level.Tap(kBody);
        ASSERT_TRUE(TapToMove::playerSelected);
        // The frame that ends the first tap already has the pointer up, so one fewer is run here:
        // 1 more for the first case, 8 more for the second.
        level.Frames(c.framesBetween - 1);
        level.Tap(kBody);
        EXPECT_EQ(TapToMove::playerSelected, c.selectedAfter);
    }
}

TEST_F(TapToMoveTest, HeldFingerTogglesAboutTenTimesASecond) {
    level.Press(kBody);
    int toggles = 0;
    bool last = TapToMove::playerSelected;
    for (int frame = 0; frame < 60; ++frame) {
        level.Frame();
        // A toggle is seen as a difference from the frame before, so the loop has to compare after
        // each single frame.
        if (TapToMove::playerSelected != last) ++toggles;
        last = TapToMove::playerSelected;
    }
    // The bounds rule out both simpler behaviours: one toggle per press would give 1, and one
    // toggle per frame would give 60.
    EXPECT_GE(toggles, 8);
    EXPECT_LE(toggles, 10);
    EXPECT_GT(Counter(), 0) << "frames between toggles only count";
}

// The latch count is a 32-bit number a scene or scenario may set anywhere: at its top it wraps
// round, and only a hit that finds it at 0 toggles.
TEST_F(TapToMoveTest, LatchCountWrapsAtItsTop) {
    engine::Time::SetTimeScale(0);  // no re-arming in between
    // A hit that finds a count other than 0 adds one and does not toggle. From the largest value
    // that step lands on the smallest, which the check below expects.
    level.SetField(*tap, "counter", std::numeric_limits<int32_t>::max());
    level.Tap(kBody);
    EXPECT_FALSE(TapToMove::playerSelected) << "the latch was not armed";
    EXPECT_EQ(Counter(), std::numeric_limits<int32_t>::min());
    level.SetField(*tap, "counter", -1);
    level.Tap(kBody);
    EXPECT_FALSE(TapToMove::playerSelected);
    // The hit found -1, so it counted up to 0 without toggling. What decides is the count before
    // the hit, not the count after it.
    EXPECT_EQ(Counter(), 0);
    level.Tap(kBody);
    EXPECT_TRUE(TapToMove::playerSelected) << "counted round to 0, the latch toggles again";
    engine::Time::SetTimeScale(1);
}

TEST_F(TapToMoveTest, TimeScaleZeroFreezesTheLatch) {
    engine::Time::SetTimeScale(0);
    level.Tap(kBody);
    EXPECT_TRUE(TapToMove::playerSelected);
    // Nine frames are enough to re-arm the latch at normal speed, so thirty would be plenty if the
    // latch ran on anything but game time.
    level.Frames(30);
    level.Tap(kBody);
    EXPECT_TRUE(TapToMove::playerSelected) << "the latch never re-arms while time stands";
    engine::Time::SetTimeScale(1);
    // With time running again the latch opens within these frames, and the next tap finds it at 0
    // and deselects.
    level.Frames(9);
    level.Tap(kBody);
    EXPECT_FALSE(TapToMove::playerSelected);
}

TEST_F(TapToMoveTest, GroundTapsMoveOnlyASelectedPlayerWithinReach) {
    struct Case {
        const char* name;
        bool selected;
        glm::vec3 point;
        bool moves;
    };
    // The last two rows bracket the reach. From a camera at kOffset with the player at the origin,
    // ground at z 34 is 12 down and 42 along, about 43.7 units away; z 28 is 12 down and 36 along,
    // about 37.9.
    const Case cases[] = {
        {"selected, near ground", true, kNearGround, true},
        {"not selected", false, kNearGround, false},
        {"selected, ground 43 units along the ray", true, {0, 0, 34}, false},
        {"selected, ground 38 units along the ray", true, {0, 0, 28}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns the player to the origin so each case measures from the same place. The cases
        // that expect no path also rely on this leaving none from the walk before.
        ASSERT_TRUE(agent->Warp({0, 0, 0}));
        // Sets the selection directly instead of tapping the body, so the latch plays no part in
        // these cases.
        TapToMove::playerSelected = c.selected;
        level.Tap(c.point);
        EXPECT_EQ(agent->hasPath(), c.moves);
        level.Seconds(0.5f);
        // Both sides are booleans: the player must have covered more than half a unit exactly when
        // the case says it moves.
        EXPECT_EQ(glm::length(player->transform().position()) > 0.5f, c.moves) << player->transform().position().z;
        EXPECT_EQ(TapToMove::playerSelected, c.selected) << "a ground tap leaves the selection";
    }
}

TEST_F(TapToMoveTest, GroundTapTurnsThePlayerTowardsThePoint) {
    agent->updateRotation = false;  // the facing seen is the tap's alone
    Select();
    // From the origin the direction to this point is (1, 0, 0), which gives the facing expected
    // below. Walking along the same axis does not change it.
    level.Tap({6, 0, 0});
    glm::vec3 forward = player->transform().forward();
    EXPECT_NEAR(forward.x, 1, 0.02f);
    EXPECT_NEAR(forward.z, 0, 0.02f);
}

// While a showing camera (the tutorial's second camera) has the view, the ground under the
// finger is the ground that camera shows, not the ground under the level's camera there.
TEST_F(TapToMoveTest, GroundTapsAimThroughTheCameraThatShows) {
    auto& showing = level.AddObject("ShowingCam");
    showing.transform().SetPosition({-6, 10, 0});
    showing.transform().LookAt({-4, 0, 6}, {0, 1, 0});
    showing.AddComponent<engine::Camera>();
    // Stays off until the loop switches it on, so the Select below still goes through the level's
    // camera.
    showing.SetActive(false);
    const glm::vec2 middle = engine::Input::screenSize() / 2.0f;
    const auto groundUnder = [&](const engine::Camera& camera) {
        const engine::Ray ray = camera.ScreenPointToRay(middle);
        // Follows the ray to height 0. The second camera is 10 up and aims at (-4, 0, 6), so its
        // middle ray meets the ground at that point. A level ray would divide by zero, but both
        // cameras here look down.
        return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    };
    Select();
    // The second camera is shown, hidden and shown again, so a camera remembered from an earlier
    // tap would fail a later round.
    for (bool shown : {true, false, true}) {
        SCOPED_TRACE(shown ? "showing" : "handed back");
        ASSERT_TRUE(agent->Warp({0, 0, 0}));
        // The follower lags a frame behind the player's stop. After these frames the level's
        // camera stands still, and the ground point worked out below is still right when the press
        // arrives.
        level.Frames(2);
        showing.SetActive(shown);
        const glm::vec3 wanted = groundUnder(shown ? *showing.GetComponent<engine::Camera>() : *level.camera);
        // The press is given in screen coordinates, so the same spot is touched whichever camera
        // has the view.
        level.PressScreen(middle);
        level.Frame();
        level.Release();
        level.Frame();
        ASSERT_TRUE(agent->hasPath());
        EXPECT_LT(glm::distance(agent->destination(), wanted), 0.05f)
            << "went for " << agent->destination().x << " " << agent->destination().z << ", wanted " << wanted.x << " "
            << wanted.z;
    }
}

TEST_F(TapToMoveTest, TapsOnOtherTagsDoNothing) {
    level.AddBox("Clock", "clock", {3, 1, 8}, {1, 2, 1}, false);
    level.AddBox("Music", "sound", {-3, 1, 8}, {1, 2, 1}, false);
    // With the player selected, a ground hit in reach would start a walk. The missing path below
    // therefore shows that the boxes stop the tap and do not pass it on to the ground behind.
    Select();
    level.Tap({3, 1.5f, 8});
    level.Tap({-3, 1.5f, 8});
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(TapToMove::playerSelected);
}

TEST_F(TapToMoveTest, HeldFingerOnTheGroundRetargetsEveryFrame) {
    Select();
    level.Press(kNearGround);
    level.Frame();
    EXPECT_NEAR(agent->destination().x, kNearGround.x, 0.2f);
    // The finger moves without being lifted, and one frame is enough for the destination to follow
    // it.
    level.MoveTo({-4, 0, 10});
    level.Frame();
    EXPECT_NEAR(agent->destination().x, -4, 0.2f);
    EXPECT_NEAR(agent->destination().z, 10, 0.2f);
}

TEST_F(TapToMoveTest, PressTakenByAButtonDoesNotReachTheGround) {
    Select();
    // A pause button lying over the ground point.
    auto& canvas = level.AddObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& pause = level.scene.CreateObject("PauseButton", &canvas);
    auto& rect = pause.AddComponent<engine::RectTransform>();
    // Anchoring at 0, 0 lets pos take the screen point of the ground target as it is, which puts
    // the button over that point.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pos = level.ScreenOf(kNearGround);
    rect.size = {120, 120};
    pause.AddComponent<engine::Image>();
    pause.AddComponent<engine::Button>();

    const glm::vec3 start = player->transform().position();
    level.Press(kNearGround);
    level.Frame();
    EXPECT_FALSE(agent->hasPath());
    // Sliding off the button onto open ground keeps the touch the button's.
    level.MoveTo({-4, 0, 10});
    level.Frame();
    level.Release();
    level.Seconds(0.3f);
    // Who owns a touch is settled when it goes down. By now the finger has been held over open
    // ground and lifted there, and still no walk has begun.
    EXPECT_FALSE(agent->hasPath());
    EXPECT_LT(glm::distance(player->transform().position(), start), 0.01f);

    // The next press on open ground walks.
    level.Tap({-4, 0, 10});
    EXPECT_TRUE(agent->hasPath());
}

TEST_F(TapToMoveTest, WalkFlagAndFollowCameraRunOneFrameBehind) {
    Select();
    // The press gives the agent its path and raises PlayerMoving in the same frame; the animator
    // flag and the follower act on that value in the next one.
    level.Press(kNearGround);
    level.Frame();
    EXPECT_TRUE(tap->PlayerMoving);
    EXPECT_FALSE(animator->GetBool("CanWalk")) << "the walk flag reads the frame before";
    EXPECT_FALSE(follower->enabled());
    level.Release();
    level.Frame();
    EXPECT_TRUE(animator->GetBool("CanWalk"));
    EXPECT_TRUE(follower->enabled());

    // While walking the camera is at the player plus its offset.
    level.Seconds(0.5f);
    ASSERT_TRUE(follower->enabled());
    glm::vec3 expected = player->transform().position() + kOffset;
    EXPECT_LT(glm::distance(level.camera->transform().position(), expected), 0.2f);

    // Once the player stands, the camera stays where it is left, and jumps back on the next walk.
    ASSERT_TRUE(WalkUntilStopped(10));
    EXPECT_FALSE(animator->GetBool("CanWalk"));
    level.camera->transform().SetPosition({20, 12, -8});
    level.Frames(5);
    // Exact equality is meant: a disabled follower does not write the camera's position at all.
    EXPECT_EQ(level.camera->transform().position(), glm::vec3(20, 12, -8));
    // The camera has been moved, but this ground is still in reach: 20 across, 12 down and 12
    // along from it, about 26 units.
    level.Tap({0, 0, 4});
    level.Frame();
    EXPECT_LT(glm::distance(level.camera->transform().position(), player->transform().position() + kOffset), 0.2f);
}

TEST_F(TapToMoveTest, RemainingDistanceOfExactlyATenthIsNotMoving) {
    // Time stands, so the agent keeps its distance to the goal.
    engine::Time::SetTimeScale(0);
    ASSERT_TRUE(agent->Warp({0, 0, 0}));
    struct Case {
        const char* name;
        float x;
        bool moving;
    };
    // The comparison is strict: a remaining distance of 0.1 counts as arrived, and 0.2 as walking.
    const Case cases[] = {{"exactly 0.1", 0.1f, false}, {"a little more", 0.2f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination is set on the agent itself, since a ground point found by a tap's ray
        // would not give an exact distance.
        agent->SetDestination({c.x, 0, 0});
        level.Frame();
        ASSERT_EQ(agent->remainingDistance(), c.x);
        EXPECT_EQ(tap->PlayerMoving, c.moving);
        // A second frame is needed because the walk flag and the follower take PlayerMoving from
        // the frame before.
        level.Frame();
        EXPECT_EQ(animator->GetBool("CanWalk"), c.moving);
        EXPECT_EQ(follower->enabled(), c.moving);
    }
}

TEST_F(TapToMoveTest, DeselectedPlayerLetsTapsFallThrough) {
    Select();
    tap->PlayerSelectionDeActive();
    EXPECT_FALSE(TapToMove::playerSelected);
    EXPECT_FALSE(player->GetComponent<engine::CapsuleCollider>()->enabled());
    // The ray passes the character to the ground behind; not selected, nothing happens.
    level.Tap(kBody);
    EXPECT_FALSE(TapToMove::playerSelected);
    EXPECT_FALSE(agent->hasPath());

    tap->PlayerSelectionActive();
    // Gives the latch time to re-arm after the toggle in Select; otherwise the tap would merely be
    // counted.
    level.Frames(9);
    level.Tap(kBody);
    // Also shows that PlayerSelectionActive does not select by itself: if it had, this tap would
    // have toggled the selection off.
    EXPECT_TRUE(TapToMove::playerSelected);
}

TEST_F(TapToMoveTest, StopNavigationHaltsAndKeepsThePath) {
    Select();
    level.Tap({0, 0, 12});
    level.Seconds(0.3f);
    tap->StopNavigation();
    glm::vec3 halted = player->transform().position();
    level.Seconds(0.5f);
    EXPECT_LT(glm::distance(player->transform().position(), halted), 0.01f);
    EXPECT_TRUE(agent->hasPath());
    // No new destination is given, so the movement measured below can come only from the path that
    // was kept.
    agent->Resume();
    level.Seconds(0.5f);
    EXPECT_GT(player->transform().position().z, halted.z + 0.5f);
}

TEST_F(TapToMoveTest, SwitchedOffItLeavesEverythingAsItIs) {
    Select();
    // The selection is static and the component does not clear it when switched off, so
    // playerSelected is still true after both taps.
    tap->SetEnabled(false);
    level.Tap(kBody);
    level.Tap(kNearGround);
    EXPECT_TRUE(TapToMove::playerSelected);
    EXPECT_FALSE(agent->hasPath());
}

}  // namespace

namespace {

// The shipped prefab carries what TapToMove and InteractionScript take when they start.
TEST(PlayerPrefabTest, CarriesThePlayersComponents) {
    playertest::PlayerScene level;
    // Declared after level, so the loaded scene is destroyed first, while the engine that loaded
    // it still exists.
    std::unique_ptr<engine::Scene> loaded;
    ASSERT_NO_THROW(loaded = level.engine->scenes().loader().LoadFile(
                        std::string(TIPTOE_FIXTURE_DIR) + "/game/player/player_prefab.json", 5));
    engine::GameObject* hero = loaded->Find("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->tag, "Player");
    auto* capsule = hero->GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->radius, 0.5f) << "a little wider than her body, so a tap beside her still selects her";
    EXPECT_FLOAT_EQ(capsule->height, 1.8f);
    // Half the height of 1.8, so the capsule's lower end sits at the object's origin, at the feet.
    EXPECT_EQ(capsule->center, glm::vec3(0, 0.9f, 0));
    auto* agent = hero->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 3.5f);
    ASSERT_NE(hero->GetComponent<engine::Animator>(), nullptr);
    EXPECT_EQ(hero->GetComponent<engine::Animator>()->controller, "player");
    EXPECT_NE(hero->GetComponent<TapToMove>(), nullptr);
    auto* interaction = hero->GetComponent<InteractionScript>();
    ASSERT_NE(interaction, nullptr);
    // The factors are read by field name, the same way the tests read the latch count.
    EXPECT_FLOAT_EQ(PlayerScene::GetField(*interaction, "ClockFactor").get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(PlayerScene::GetField(*interaction, "MusicFactor").get<float>(), 0.2f);
    // The visible mesh sits on a child, so it is looked up by path and not on Hero itself.
    engine::GameObject* body = loaded->Find("Hero/Body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_EQ(body->GetComponent<engine::MeshRenderer>()->color, glm::vec4(0.25f, 0.55f, 0.95f, 1));
}

}  // namespace
