// InverseRTSCamera and camerascript: pans against the finger in the object's own axes, twists
// twice as far, pinches within 50 to 90 degrees, and the two clamps together.
#include "game/player/InverseRTSCamera.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/input/Gestures.h"
#include "fixtures/game/player/PlayerScene.h"
#include "game/player/camerascript.h"

namespace {

using engine::GestureEvent;
using playertest::PlayerScene;
using Kind = GestureEvent::Kind;

GestureEvent Stroke(Kind kind, glm::vec2 delta) { return {kind, delta, 0, 0}; }
GestureEvent Twist(float degrees) { return {Kind::Twist, glm::vec2(0), degrees, 0}; }
GestureEvent Pinch(float pixels) { return {Kind::Pinch, glm::vec2(0), 0, pixels}; }

// The gesture camera on a rig of its own, pitched and turned so that its own axes are neither
// the world's nor level with the ground.
class InverseRTSCameraTest : public ::testing::Test {
protected:
    InverseRTSCameraTest() {
        level.AddCamera();
        rig = &level.AddObject("Rig");
        rig->transform().SetPosition(kStart);
        rig->transform().SetEulerAngles({30, 90, 0});
        gestureCamera = &rig->AddComponent<InverseRTSCamera>();
        level.Frame();
    }

    // Raised through the input step, as a finger or the mouse does.
    void Gesture(const GestureEvent& event) {
        engine::Input::InjectGesture(event);
        level.Frame();
    }
    float& Fov() { return level.camera->fov; }

    static constexpr glm::vec3 kStart{4, 10, -6};
    PlayerScene level;
    engine::GameObject* rig = nullptr;
    InverseRTSCamera* gestureCamera = nullptr;
};

TEST_F(InverseRTSCameraTest, DragAndSwipePanAgainstTheFingerInItsOwnAxes) {
    // Headless screen: 1280 x 720; deltas are pixels with y up. Expected: (own x, own z).
    struct Case {
        const char* name;
        Kind kind;
        glm::vec2 delta;
        glm::vec2 own;
    };
    const Case cases[] = {
        {"drag right the full width: 2 units to its own left", Kind::Drag, {1280, 0}, {-2, 0}},
        {"drag left half the width", Kind::Drag, {-640, 0}, {1, 0}},
        {"drag up the full height: 2 units backward", Kind::Drag, {0, 720}, {0, -2}},
        {"drag down a quarter height", Kind::Drag, {0, -180}, {0, 0.5f}},
        {"swipe pans as a drag does", Kind::Swipe, {640, 360}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig->transform().SetPosition(kStart);
        const glm::vec3 right = rig->transform().right();
        const glm::vec3 forward = rig->transform().forward();
        const glm::quat turned = rig->transform().rotation();
        Gesture(Stroke(c.kind, c.delta));
        const glm::vec3 expected = kStart + right * c.own.x + forward * c.own.y;
        EXPECT_LT(glm::distance(rig->transform().position(), expected), 1e-4f);
        EXPECT_LT(glm::distance(rig->transform().forward(), turned * glm::vec3(0, 0, 1)), 1e-6f)
            << "a pan does not turn";
    }
}

TEST_F(InverseRTSCameraTest, TwistTurnsAboutItsOwnUpByTwiceTheAngle) {
    for (float degrees : {15.0f, -40.0f}) {
        SCOPED_TRACE(degrees);
        const glm::quat before = rig->transform().rotation();
        Gesture(Twist(degrees));
        const glm::quat expected = before * glm::angleAxis(glm::radians(2 * degrees), glm::vec3(0, 1, 0));
        EXPECT_LT(glm::distance(rig->transform().forward(), expected * glm::vec3(0, 0, 1)), 1e-5f);
        EXPECT_LT(glm::distance(rig->transform().up(), before * glm::vec3(0, 1, 0)), 1e-5f) << "its own up stays";
        EXPECT_LT(glm::distance(rig->transform().position(), kStart), 1e-5f);
    }
}

// The handler changes the view at once; the component's next frame clamps it. Raised straight
// from here, between frames, to see the value before that clamp (frame time is 1/60 s).
TEST_F(InverseRTSCameraTest, PinchReactsWithinFiftyToNinetyAndTheNextFrameClampsBack) {
    struct Case {
        const char* name;
        float fov;
        float pixels;
        float afterPinch;
        float nextFrame;
    };
    const Case cases[] = {
        {"at exactly 90, spreading widens past 90", 90, 30, 91, 90},
        {"at exactly 90, pinching narrows", 90, -30, 89, 89},
        {"at exactly 50, pinching narrows below 50", 50, -30, 49, 50},
        {"at exactly 50, spreading widens", 50, 30, 51, 51},
        {"inside the range", 70, 15, 70.5f, 70.5f},
        {"above 90 it is ignored", 90.5f, -30, 90.5f, 90},
        {"below 50 it is ignored", 49.5f, 30, 49.5f, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fov() = c.fov;
        engine::Gestures::Raise(Pinch(c.pixels));
        EXPECT_NEAR(Fov(), c.afterPinch, 1e-3f);
        level.Frame();
        EXPECT_NEAR(Fov(), c.nextFrame, 1e-3f);
    }
}

TEST_F(InverseRTSCameraTest, PinchThroughTheInputStepEndsTheFrameInRange) {
    Fov() = 90;
    Gesture(Pinch(600));
    EXPECT_FLOAT_EQ(Fov(), 90);
    Gesture(Pinch(-60));
    EXPECT_NEAR(Fov(), 88, 1e-3f);
}

TEST_F(InverseRTSCameraTest, KeepsReactingWhileDisabledAndStopsOnceDestroyed) {
    const int listening = engine::Gestures::handlerCount();
    gestureCamera->SetEnabled(false);
    Fov() = 70;
    Gesture(Stroke(Kind::Drag, {1280, 0}));
    EXPECT_LT(glm::distance(rig->transform().position(), kStart - 2.0f * rig->transform().right()), 1e-4f)
        << "disabled, it still pans";
    Gesture(Pinch(30));
    EXPECT_NEAR(Fov(), 71, 1e-3f) << "disabled, it still zooms";

    // Enabled again it is the same listener: one drag still moves it once.
    gestureCamera->SetEnabled(true);
    EXPECT_EQ(engine::Gestures::handlerCount(), listening);
    rig->transform().SetPosition(kStart);
    Gesture(Stroke(Kind::Drag, {640, 0}));
    EXPECT_LT(glm::distance(rig->transform().position(), kStart - rig->transform().right()), 1e-4f);

    rig->SetActive(false);
    const glm::quat before = rig->transform().rotation();
    Gesture(Twist(10));
    const glm::quat expected = before * glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0));
    EXPECT_LT(glm::distance(rig->transform().forward(), expected * glm::vec3(0, 0, 1)), 1e-5f)
        << "inactive, it still turns";

    engine::Destroy(rig);
    level.Frame();
    EXPECT_EQ(engine::Gestures::handlerCount(), listening - 4);
    Fov() = 70;
    Gesture(Pinch(30));
    EXPECT_FLOAT_EQ(Fov(), 70) << "destroyed, it no longer zooms";
}

// Without a main camera a pinch is a configuration fault of this component, and the frame
// goes on: the pan in the same frame still lands.
TEST(InverseRTSCameraFaultTest, PinchWithoutAMainCameraIsReportedAndTheFrameGoesOn) {
    PlayerScene level;
    auto& rig = level.AddObject("Rig");
    rig.AddComponent<InverseRTSCamera>();
    level.Frame();
    const std::string line =
        "configuration fault: object \"Rig\", component InverseRTSCamera, pinch gesture: main camera is not set";
    const int before = engine::Log::Count(line);
    engine::Input::InjectGesture(Pinch(30));
    engine::Input::InjectGesture(Stroke(Kind::Drag, {-1280, 0}));
    testing::internal::CaptureStderr();
    level.Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine::Log::Count(line), before + 1);
    EXPECT_LT(glm::distance(rig.transform().position(), glm::vec3(2, 0, 0)), 1e-4f);
}

TEST(CameraScriptTest, ClampsTheMainCameraToThirtyToEighty) {
    PlayerScene level;
    level.AddCamera();
    level.AddObject("Clamp").AddComponent<camerascript>();
    for (float fov : {85.0f, 25.0f, 55.0f, 80.0f, 30.0f}) {
        SCOPED_TRACE(fov);
        level.camera->fov = fov;
        level.Frame();
        EXPECT_FLOAT_EQ(level.camera->fov, std::clamp(fov, 30.0f, 80.0f));
    }
}

// In either order of the two components, one frame leaves the view within 50 to 80.
TEST(CameraScriptTest, WithTheGestureCameraTheViewEndsWithinFiftyToEighty) {
    struct Case {
        float fov;
        float expected;
    };
    const Case cases[] = {{95, 80}, {85, 80}, {20, 50}, {40, 50}, {65, 65}};
    for (bool gestureFirst : {true, false}) {
        PlayerScene level;
        level.AddCamera();
        auto& rig = level.AddObject("Rig");
        if (gestureFirst) rig.AddComponent<InverseRTSCamera>();
        rig.AddComponent<camerascript>();
        if (!gestureFirst) rig.AddComponent<InverseRTSCamera>();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (gestureFirst ? "gesture camera first, " : "camerascript first, ") << c.fov);
            level.camera->fov = c.fov;
            level.Frame();
            EXPECT_FLOAT_EQ(level.camera->fov, c.expected);
        }
        // A pinch from 80 widens past 80 for the moment; the next frame brings it back.
        level.camera->fov = 80;
        engine::Gestures::Raise(Pinch(60));
        EXPECT_GT(level.camera->fov, 80);
        level.Frame();
        EXPECT_FLOAT_EQ(level.camera->fov, 80);
    }
}

}  // namespace
