// Gestures from synthetic touch sequences, mouse and keys, through the input step.
#include "engine/input/Gestures.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace {

using engine::FingerPhase;
using engine::GestureEvent;
using engine::GestureRecognizer;
using engine::Gestures;
using engine::Input;
using Kind = GestureEvent::Kind;

// Puts synthetic fingers, mouse buttons, keys and wheel steps into the static Input class,
// advances it with BeginFrame and checks the gesture events that come out. The fixture registers
// one handler that appends what it hears to a vector, and the tests filter that vector by kind or
// add up its drag deltas. Input and the Gestures handler list are static and outlive a test, so
// both are cleared before and after it. Tests of input inject first, run a frame, then assert; the
// two handler tests at the end call Raise directly and run no frame.
constexpr float kFrame = 1.0f / 60.0f;

class GesturesTest : public ::testing::Test {
protected:
    // The recording handler has to be added after RemoveAll, which would otherwise drop it.
    void SetUp() override {
        Input::Reset();
        Gestures::RemoveAll();
        Gestures::Add([this](const GestureEvent& e) { events.push_back(e); });
    }
    // The recording handler captures this, so it must leave the static list before the fixture
    // dies; a later raise would otherwise write through a dangling pointer.
    void TearDown() override {
        Gestures::RemoveAll();
        Input::Reset();
    }
    void Frame() { Input::BeginFrame(kFrame); }
    void Finger(int id, glm::vec2 p, FingerPhase phase) { Input::InjectFinger(id, p, phase); }

    // Returns copies in order of arrival. A result taken earlier doesn't grow with later frames,
    // so a test that runs on has to ask again.
    std::vector<GestureEvent> Of(Kind kind) const {
        std::vector<GestureEvent> out;
        for (auto& e : events) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }
    // Adds up the travel whatever number of events carries it, so a test can check the distance
    // without fixing the split; no drags give (0, 0).
    glm::vec2 DragSum() const {
        glm::vec2 sum(0);
        for (auto& e : Of(Kind::Drag)) sum += e.delta;
        return sum;
    }

    std::vector<GestureEvent> events;
};

TEST_F(GesturesTest, OneFingerDragReportsEachMoveWithYUp) {
    Finger(1, {100, 100}, FingerPhase::Down);
    Finger(1, {104, 100}, FingerPhase::Move);  // within the slop: still a tap
    Frame();
    EXPECT_TRUE(Of(Kind::Drag).empty());

    // Screen y grows downwards, so going from (100, 100) to (130, 90) is 30 right and 10 up. The 4
    // px held back by the slop are part of that 30.
    Finger(1, {130, 90}, FingerPhase::Move);
    Frame();
    auto drags = Of(Kind::Drag);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].delta, glm::vec2(30, 10));  // from the touch-down point; up is +y

    Finger(1, {140, 120}, FingerPhase::Move);
    Frame();
    drags = Of(Kind::Drag);
    ASSERT_EQ(drags.size(), 2u);
    // Counted from the last reported point, not from the start: 140 - 130 = 10 and 90 - 120 = -30.
    EXPECT_EQ(drags[1].delta, glm::vec2(10, -30));
    EXPECT_EQ(DragSum(), glm::vec2(40, -20));
}

TEST_F(GesturesTest, QuickStrokeIsASwipeWithItsWholeTravel) {
    Finger(1, {100, 400}, FingerPhase::Down);
    Frame();
    Finger(1, {300, 350}, FingerPhase::Move);
    // The release point counts towards the travel: 400 - 100 = 300 across and 400 - 300 = 100 up,
    // although the last move stopped at (300, 350).
    Finger(1, {400, 300}, FingerPhase::Up);
    Frame();
    auto swipes = Of(Kind::Swipe);
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0].delta, glm::vec2(300, 100));
    // A swipe comes on top of the drag and doesn't replace it; the stretch covered by the release
    // itself is dragged too.
    EXPECT_EQ(DragSum(), glm::vec2(300, 100));
}

// Each case fails on one count: "slow" travels 300 px but is held for about a second, "short" is
// released within a few frames but travels 10 px.
TEST_F(GesturesTest, SlowOrShortStrokesAreNoSwipe) {
    struct Case {
        const char* name;
        int framesHeld;
        glm::vec2 end;
    } cases[] = {
        {"slow", 60, {400, 400}},
        {"short", 1, {110, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        Finger(1, {100, 400}, FingerPhase::Down);
        Frame();
        for (int i = 0; i < c.framesHeld; ++i) Frame();
        Finger(1, c.end, FingerPhase::Up);
        Frame();
        EXPECT_TRUE(Of(Kind::Swipe).empty());
    }
}

TEST_F(GesturesTest, TwistIsPositiveClockwiseOnScreen) {
    struct Case {
        const char* name;
        float turnDegrees;  // of finger B about finger A, clockwise on the y-down screen
    } cases[] = {{"clockwise", 30}, {"counter-clockwise", -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case ends with both fingers still down, so without this reset the next one would press
        // ids 1 and 2 a second time.
        Input::Reset();
        events.clear();
        Finger(1, {100, 100}, FingerPhase::Down);
        Finger(2, {200, 100}, FingerPhase::Down);
        Frame();
        float a = glm::radians(c.turnDegrees);
        // Moves finger 2 along a circle of radius 100 about finger 1, so that only the angle
        // changes. For 30 degrees it lands near (186.6, 150), lower on the screen and therefore
        // clockwise.
        Finger(2, {100 + 100 * std::cos(a), 100 + 100 * std::sin(a)}, FingerPhase::Move);
        Frame();
        auto twists = Of(Kind::Twist);
        ASSERT_EQ(twists.size(), 1u);
        EXPECT_NEAR(twists[0].degrees, c.turnDegrees, 1e-3f);
        EXPECT_TRUE(Of(Kind::Pinch).empty()) << "the distance did not change";
        EXPECT_TRUE(Of(Kind::Drag).empty()) << "two fingers do not drag";
    }
}

TEST_F(GesturesTest, TwistAcrossTheHalfTurnIsASmallTurn) {
    Finger(1, {100, 100}, FingerPhase::Down);
    Finger(2, {0, 101}, FingerPhase::Down);  // just under 180 degrees
    Frame();
    Finger(2, {0, 99}, FingerPhase::Move);  // just over -180 degrees
    Frame();
    auto twists = Of(Kind::Twist);
    ASSERT_EQ(twists.size(), 1u);
    // Seen from finger 1, finger 2 goes from (-100, 1) to (-100, -1): two steps of atan(0.01),
    // about 1.15 degrees in all. Plainly subtracting the two angles would give about -358.85.
    EXPECT_NEAR(twists[0].degrees, 2 * glm::degrees(std::atan(0.01f)), 1e-2f);
}

TEST_F(GesturesTest, PinchIsPositiveApart) {
    Finger(1, {100, 100}, FingerPhase::Down);
    Finger(2, {200, 100}, FingerPhase::Down);
    Frame();
    Finger(2, {250, 100}, FingerPhase::Move);
    Frame();
    Finger(1, {120, 100}, FingerPhase::Move);
    Frame();
    auto pinches = Of(Kind::Pinch);
    ASSERT_EQ(pinches.size(), 2u);
    EXPECT_FLOAT_EQ(pinches[0].pixels, 50);
    // Either finger can change the distance, and it is compared with the last frame's: 150 shrinks
    // to 250 - 120 = 130, hence -20.
    EXPECT_FLOAT_EQ(pinches[1].pixels, -20);
    EXPECT_TRUE(Of(Kind::Twist).empty());
}

TEST_F(GesturesTest, FingerLeftAfterATwoFingerGestureDragsWithoutAJumpAndNeverSwipes) {
    Finger(1, {100, 100}, FingerPhase::Down);
    Finger(2, {200, 100}, FingerPhase::Down);
    Frame();
    Finger(1, {400, 400}, FingerPhase::Move);
    Finger(1, {400, 400}, FingerPhase::Up);
    Frame();
    Finger(2, {230, 100}, FingerPhase::Move);
    Frame();
    // Finger 2's own way from 200 to 230 and nothing else; finger 1's 300 px in the frame it
    // lifted must not leak in.
    EXPECT_EQ(DragSum(), glm::vec2(30, 0));
    Finger(2, {400, 100}, FingerPhase::Up);
    Frame();
    EXPECT_TRUE(Of(Kind::Swipe).empty());
}

TEST_F(GesturesTest, RightOrMiddleMouseDragDrags) {
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        Input::Reset();
        events.clear();
        Input::InjectMouseButton(button, true, {500, 300});
        Frame();
        Input::InjectPointerMove({520, 280});
        Frame();
        Input::InjectMouseButton(button, false, {520, 280});
        // This move follows the release, so it must add nothing: the sum stays at 20 right and 20
        // up.
        Input::InjectPointerMove({600, 600});
        Frame();
        EXPECT_EQ(DragSum(), glm::vec2(20, 20));
    }
}

TEST_F(GesturesTest, LeftMouseMoveDoesNotDrag) {
    Input::InjectPointer({500, 300}, true);
    Frame();
    Input::InjectPointerMove({600, 300});
    Frame();
    // Looks at the whole list, so a left-button move may raise no gesture of any kind, not just no
    // drag.
    EXPECT_TRUE(events.empty());
}

TEST_F(GesturesTest, QAndETwistByUnscaledSeconds) {
    Input::InjectKey("e", true);
    Input::BeginFrame(0.5f);
    ASSERT_EQ(Of(Kind::Twist).size(), 1u);
    EXPECT_FLOAT_EQ(Of(Kind::Twist)[0].degrees, GestureRecognizer::kKeyTwistDegreesPerSecond * 0.5f);
    Input::InjectKey("e", false);
    Input::InjectKey("q", true);
    Input::BeginFrame(0.5f);  // e's release and q's press land in the same frame
    // Two in total: e adds no turn in the frame that releases it, and q alone gives the negative
    // one.
    ASSERT_EQ(Of(Kind::Twist).size(), 2u);
    EXPECT_FLOAT_EQ(Of(Kind::Twist)[1].degrees, -GestureRecognizer::kKeyTwistDegreesPerSecond * 0.5f);
}

TEST_F(GesturesTest, WheelPinchesApartAwayFromTheUser) {
    Input::InjectWheel(1);
    Input::InjectWheel(-2);
    Frame();
    auto pinches = Of(Kind::Pinch);
    ASSERT_EQ(pinches.size(), 2u);
    EXPECT_GT(pinches[0].pixels, 0);
    // The pixels for one wheel step are left open; only sign and proportion are fixed. The two
    // injections also stay two events instead of merging into one of -1.
    EXPECT_FLOAT_EQ(pinches[1].pixels, -2 * pinches[0].pixels);
}

TEST_F(GesturesTest, InjectedGestureIsRaisedInTheInputStep) {
    Input::InjectGesture({Kind::Pinch, glm::vec2(0), 0, 12});
    // Injecting only queues the gesture; the handlers hear of it in the next BeginFrame.
    EXPECT_TRUE(events.empty());
    Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].pixels, 12);
}

TEST_F(GesturesTest, HandlerRemovedDuringARaiseIsNotTold) {
    int laterCalls = 0;
    int later = 0;
    // Captures later by reference because the id isn't known yet; by the time of the raise it
    // names the handler added next.
    Gestures::Add([&](const GestureEvent&) { Gestures::Remove(later); });
    later = Gestures::Add([&](const GestureEvent&) { ++laterCalls; });
    Gestures::Raise({Kind::Twist, glm::vec2(0), 5, 0});
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(events.size(), 1u);
    // The fixture's recorder and the removing handler are left.
    EXPECT_EQ(Gestures::handlerCount(), 2);
}

// A component's handler that faults logs one line naming it and the gesture; the handlers
// after it are still told.
TEST_F(GesturesTest, ComponentHandlerFaultIsLoggedAndTheOthersAreStillTold) {
    engine::Log::Reset();
    engine::Engine engine;
    auto& pad = engine.StartEmptyScene("Gestures").CreateObject("Pad");
    int lines = 0;
    std::string last;
    int listener = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) {
        ++lines;
        last = line;
    });
    // The transform passed as owner is where the log line gets its object and component names
    // from.
    int owned = Gestures::Add(pad.transform(),
                              [](const GestureEvent&) -> void { throw engine::ConfigFault("main camera is not set"); });
    int laterCalls = 0;
    Gestures::Add([&](const GestureEvent&) { ++laterCalls; });

    testing::internal::CaptureStderr();
    Gestures::Raise({Kind::Pinch, glm::vec2(0), 0, 3});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(last, "configuration fault: object \"Pad\", component Transform, pinch gesture: main camera is not set");
    EXPECT_EQ(laterCalls, 1);

    Gestures::Remove(owned);
    Gestures::Raise({Kind::Pinch, glm::vec2(0), 0, 3});
    EXPECT_EQ(lines, 1) << "removed, it is not told";
    EXPECT_EQ(laterCalls, 2);
    // The listener captures the locals lines and last by reference, so it must go before they do.
    engine::Log::RemoveListener(listener);
}

}  // namespace
