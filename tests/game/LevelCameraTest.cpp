// Every level's camera is the gesture camera on its rig, wired so a player can look around
// between walks and the next walk brings the view back: the default view starts where following
// puts it and holds still, a finger drag, a right-button drag, the wheel and E move it, a tap on
// the ground walks the thief with the rig back over her, and a showing camera borrows the view.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/view/Camera.h"
#include "game/player/CameraFollower.h"
#include "game/player/InverseRTSCamera.h"
#include "game/player/TapToMove.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kDefaultFov = 50;

const char* const kLevels[] = {"Tutorial", "Level1", "Level2", "Level3", "Level4", "Level5"};
// Levels whose rooms stand on one "Floor" box (levels 4 and 5 are streets and yards of many).
const char* const kOneFloorLevels[] = {"Tutorial", "Level1", "Level2", "Level3"};

void ExpectNear(glm::vec3 got, glm::vec3 wanted, float tolerance, const char* what) {
    EXPECT_LT(glm::distance(got, wanted), tolerance)
        << what << ": got (" << got.x << ", " << got.y << ", " << got.z << "), wanted (" << wanted.x << ", " << wanted.y
        << ", " << wanted.z << ")";
}

class LevelCameraTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;
    engine::GameObject* rig = nullptr;
    CameraFollower* follower = nullptr;
    TapToMove* tap = nullptr;

    ~LevelCameraTest() override { TapToMove::playerSelected = false; }

    bool Exists(const std::string& level) const {
        return std::filesystem::exists(engine.assetDir() + "/scenes/" + level + ".json");
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.RunFrame(kFrame);
    }

    glm::vec3 RigPosition() const { return rig->transform().position(); }
    glm::vec3 Followed() const { return tap->transform().position() + follower->Offset; }

    // The one rig: the main camera's parent, with the gesture camera and the follow camera on it.
    void FindRig() {
        engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        rig = camera->gameObject().parent();
        ASSERT_NE(rig, nullptr) << "the main camera hangs under the GestureCamera rig";
        ASSERT_NE(rig->GetComponent<InverseRTSCamera>(), nullptr) << "the rig carries the gesture camera";
        follower = rig->GetComponent<CameraFollower>();
        ASSERT_NE(follower, nullptr) << "the rig carries the follow camera";
        const auto taps = engine.scene()->FindComponents<TapToMove>();
        ASSERT_EQ(taps.size(), 1u);
        tap = taps[0];
        EXPECT_EQ(tap->CameraObj, rig) << "TapToMove.CameraObj is the rig, not the camera under it";
        EXPECT_EQ(follower->Player, &tap->gameObject()) << "the rig follows the thief";
        EXPECT_EQ(engine.scene()->FindComponents<InverseRTSCamera>().size(), 1u) << "one gesture camera";
    }

    void DragWithAFinger(glm::vec2 from, glm::vec2 to) {
        engine::Input::InjectFinger(7, from, engine::FingerPhase::Down);
        Frames(1);
        engine::Input::InjectFinger(7, to, engine::FingerPhase::Move);
        Frames(30);  // held past a swipe's time: a drag only
        engine::Input::InjectFinger(7, to, engine::FingerPhase::Up);
        Frames(1);
    }

    void DragWithTheRightButton(glm::vec2 from, glm::vec2 to) {
        engine::Input::InjectMouseButton(1, true, from);
        Frames(1);
        engine::Input::InjectPointerMove(to);
        Frames(1);
        engine::Input::InjectMouseButton(1, false, to);
        Frames(1);
    }

    // A ground point a short walk from the thief, where the screen shows ground.
    glm::vec3 NearbyGround() {
        auto* nav = engine.Find<engine::NavigationWorld>();
        glm::vec3 onMesh{0};
        EXPECT_TRUE(nav && nav->NearestPoint(tap->transform().position() + glm::vec3(0, 0, 1.5f), onMesh));
        return onMesh;
    }

    void TapOnScreen(glm::vec3 world) {
        const glm::vec3 screen = engine::Camera::main()->WorldToScreenPoint(world);
        engine::Input::InjectPointer({screen.x, screen.y}, true);
        Frames(1);
        engine::Input::InjectPointer({screen.x, screen.y}, false);
    }
};

TEST_P(LevelCameraTest, LooksAroundBetweenWalksAndTheNextWalkBringsTheViewBack) {
    const std::string level = GetParam();
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    TapToMove::playerSelected = false;
    ASSERT_TRUE(engine.StartScene(level));
    ASSERT_NO_FATAL_FAILURE(FindRig());
    engine::Camera& camera = *engine::Camera::main();

    SCOPED_TRACE("the default view");
    // Before the first frame, whose follow step would put the rig in place whatever the scene
    // says; the thief already stands on the navmesh, a few hundredths above the floor.
    ExpectNear(RigPosition(), Followed(), 0.06f, "the rig starts where following puts it");
    Frames(1);
    const glm::vec3 cameraStart = camera.transform().position();
    Frames(120);
    ASSERT_EQ(engine.scene()->name(), level);
    ExpectNear(camera.transform().position(), cameraStart, 1e-4f, "standing, the view holds still");
    EXPECT_FLOAT_EQ(camera.fov, kDefaultFov) << "the zoom does not drift";

    SCOPED_TRACE("looking around");
    const glm::vec3 start = RigPosition();
    DragWithAFinger({640, 360}, {840, 360});
    ExpectNear(RigPosition(), start + glm::vec3(-2 * 200.0f / 1280, 0, 0), 0.01f,
               "a finger dragged right pans the rig to its left");
    DragWithTheRightButton({640, 360}, {640, 180});
    ExpectNear(RigPosition(), start + glm::vec3(-2 * 200.0f / 1280, 0, -2 * 180.0f / 720), 0.01f,
               "the right button dragged up pans the rig back");
    engine::Input::InjectWheel(1);
    Frames(1);
    EXPECT_NEAR(camera.fov, kDefaultFov + 2 * 60 * kFrame, 0.01f) << "a wheel notch widens the view";
    engine::Input::InjectKey("e", true);
    Frames(30);
    engine::Input::InjectKey("e", false);
    Frames(1);
    ExpectNear(rig->transform().forward(), {1, 0, 0}, 0.05f, "half a second of E turns the rig a quarter");
    const glm::vec3 turnedOffset = camera.transform().position() - RigPosition();
    EXPECT_GT(glm::length(camera.transform().position() - cameraStart), 1) << "the view has moved";
    EXPECT_FALSE(follower->enabled());

    SCOPED_TRACE("the next walk");
    TapToMove::playerSelected = true;
    const glm::vec3 target = NearbyGround();
    TapOnScreen(target);
    for (int i = 0; i < 120 && !follower->enabled(); ++i) Frames(1);
    ASSERT_TRUE(follower->enabled()) << "walking, the follow camera takes over";
    Frames(1);
    ExpectNear(RigPosition(), Followed(), 0.1f, "walking, the rig sits over the thief, a frame's step behind");
    for (int i = 0; i < 600 && follower->enabled(); ++i) Frames(1);
    ASSERT_FALSE(follower->enabled()) << "she arrives and the follow camera lets go";
    ASSERT_EQ(engine.scene()->name(), level) << "no guard sees her on the short walk";
    const glm::vec3 arrived = tap->transform().position();
    ExpectNear(arrived, target, 0.5f, "she walked to the tapped ground");
    ExpectNear(RigPosition(), Followed(), 0.05f, "the rig is back over her");
    ExpectNear(camera.transform().position() - RigPosition(), turnedOffset, 1e-3f, "still turned as she left it");
    EXPECT_NEAR(camera.fov, kDefaultFov + 2 * 60 * kFrame, 0.01f) << "and zoomed as she left it";
}

// A showing camera (the tutorial's second camera) takes the view, and with it the taps, while it
// is active, and hands both back to the rig's: it stands after the rig in the scene.
TEST_P(LevelCameraTest, EveryOtherCameraTakesTheViewWhileActiveAndHandsItBack) {
    const std::string level = GetParam();
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    ASSERT_TRUE(engine.StartScene(level));
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(FindRig());
    engine::Camera* own = engine::Camera::main();
    for (engine::Camera* other : engine.scene()->FindComponents<engine::Camera>(true)) {
        if (other == own) continue;
        SCOPED_TRACE(other->gameObject().name);
        other->gameObject().SetActive(true);
        EXPECT_EQ(engine::Camera::main(), other);
        other->gameObject().SetActive(false);
        EXPECT_EQ(engine::Camera::main(), own);
    }
}

// The opening view frames the thief's room and what lies ahead: the far edge of the floor in
// front of her is in the picture, and the lawn below the level takes at most 40% of the height.
TEST_P(LevelCameraTest, TheDefaultViewFramesTheRoomFromWallToWall) {
    const std::string level = GetParam();
    if (std::find(std::begin(kOneFloorLevels), std::end(kOneFloorLevels), level) == std::end(kOneFloorLevels))
        GTEST_SKIP() << level << " stands on many floors";
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    ASSERT_TRUE(engine.StartScene(level));
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(FindRig());
    engine::GameObject* floor = engine.scene()->Find("Floor");
    ASSERT_NE(floor, nullptr);
    auto* box = floor->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const glm::vec3 centre = floor->transform().position();
    const float x = tap->transform().position().x;
    const engine::Camera& camera = *engine::Camera::main();
    const glm::vec3 far = camera.WorldToScreenPoint(glm::vec3(x, 0, centre.z + box->size.z / 2));
    const glm::vec3 near = camera.WorldToScreenPoint(glm::vec3(x, 0, centre.z - box->size.z / 2));
    EXPECT_GE(far.y, -10) << "the far edge of the room is in the picture";
    EXPECT_GE(near.y, 0.6f * 720) << "the lawn below the level fills no more than 40% of the height";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelCameraTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<const char*>& level) { return std::string(level.param); });

}  // namespace
