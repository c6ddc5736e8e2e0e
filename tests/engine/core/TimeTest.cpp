// Game time: scaled frame time, the frame-time cap, physics steps owed by scaled time, and a
// time scale of 0 that freezes steps and waits but not Update.
#include <algorithm>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

// Drives the engine frame by frame with chosen frame lengths and checks what reaches the static
// game clock, the fixed steps and the updates. SetUp puts one probe in an empty scene, and its
// callbacks add to steps and updates, which the tests compare with hand-worked totals. The engine
// lives through a whole test, so time, step remainders and counters carry over from one table case
// to the next unless a test resets them or takes a difference. The time scale has to be set before
// the frame it should affect.
class TimeTest : public testing::Test {
protected:
    void SetUp() override {
        auto& object = engine.StartEmptyScene("Clock").CreateObject("Counter");
        probe = &object.AddComponent<Probe>();
        probe->onFixedUpdate = [this](Probe&) { ++steps; };
        probe->onUpdate = [this](Probe&) { ++updates; };
    }
    void TearDown() override { Probe::Take(); }

    engine::Engine engine;
    Probe* probe = nullptr;
    int steps = 0;
    int updates = 0;
};

// The cap comes before the scale. A frame of 1 s at half speed gives min(1, 1/3) * 0.5 = 1/6 s;
// scaling first would give min(0.5, 1/3) = 1/3 s.
TEST_F(TimeTest, DeltaTimeIsCappedFrameTimeTimesScale) {
    struct Case {
        const char* name;
        float frameTime, timeScale, deltaTime;
    } cases[] = {
        {"plain frame", 1 / 60.0f, 1, 1 / 60.0f},
        {"half speed", 0.04f, 0.5f, 0.02f},
        {"double speed", 0.1f, 2, 0.2f},
        {"long frame capped", 2.0f, 1, 1 / 3.0f},
        {"capped before scaling", 1.0f, 0.5f, 1 / 6.0f},
        {"frozen", 0.1f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Time::SetTimeScale(c.timeScale);
        // The unscaled clock runs on through the cases, so only its growth over this one frame can
        // be compared.
        double before = engine::Time::unscaledTime();
        engine.RunFrame(c.frameTime);
        EXPECT_FLOAT_EQ(engine::Time::deltaTime(), c.deltaTime);
        EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), std::min(c.frameTime, 1 / 3.0f));
        EXPECT_NEAR(engine::Time::unscaledTime() - before, std::min(c.frameTime, 1 / 3.0f), 1e-6);
    }
}

// A step is 0.02 s of scaled time. At 60 Hz six frames make 0.1 s, so 5 steps; at half speed it
// takes twelve. A 1 s frame counts as 1/3 s, so three of them owe 50 steps. Rounding of 1/60 may
// not lose or add a step at any check, even after 6000 frames.
TEST_F(TimeTest, PhysicsStepsFollowScaledTimeOverManyFrames) {
    struct Case {
        const char* name;
        float frameTime, timeScale;
        int frames, stepsWanted;
        int framesPerCheck, stepsPerCheck;  // the count holds exactly at every check
    } cases[] = {
        {"60 Hz", 1 / 60.0f, 1, 6000, 5000, 6, 5},
        {"30 Hz", 1 / 30.0f, 1, 3000, 5000, 3, 5},
        {"50 Hz, one step a frame", 0.02f, 1, 1000, 1000, 1, 1},
        {"60 Hz at half speed", 1 / 60.0f, 0.5f, 6000, 2500, 12, 5},
        {"long frames step at most the cap", 1.0f, 1, 30, 500, 3, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Time::SetTimeScale(c.timeScale);
        // Each case ends on a whole number of steps, so the next one starts with no part of a step
        // owed.
        steps = 0;
        updates = 0;
        for (int frame = 1; frame <= c.frames; ++frame) {
            engine.RunFrame(c.frameTime);
            // Between checks the frames owe a fraction of a step, so the exact count is compared
            // only where it comes out whole.
            if (frame % c.framesPerCheck != 0) continue;
            ASSERT_EQ(steps, frame / c.framesPerCheck * c.stepsPerCheck) << "after frame " << frame;
        }
        EXPECT_EQ(steps, c.stepsWanted);
        EXPECT_EQ(updates, c.frames);
    }
}

TEST_F(TimeTest, ZeroTimeScaleFreezesStepsAndWaitsButNotUpdate) {
    bool woke = false;
    // The flag is a parameter, not a capture: the lambda object is gone once this statement ends,
    // while the coroutine goes on and may use only what its own frame holds.
    probe->StartRoutine([](bool& flag) -> engine::Routine {
        co_await engine::Wait{0.05f};
        flag = true;
    }(woke));
    engine::Time::SetTimeScale(0);
    int64_t frameBefore = engine::Time::frameCount();
    for (int i = 0; i < 120; ++i) engine.RunFrame(kFrame);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(updates, 120);
    EXPECT_FALSE(woke);
    EXPECT_EQ(engine::Time::time(), 0.0);
    EXPECT_NEAR(engine::Time::unscaledTime(), 2.0, 1e-4);
    EXPECT_EQ(engine::Time::frameCount() - frameBefore, 120);

    // Back to normal speed: the frozen wait still has its full 0.05 s to run.
    engine::Time::SetTimeScale(1);
    // 0.04 s owes two steps and leaves 0.01 s of the wait; the next 0.02 s owes the third step and
    // ends the wait. Steps saved up during the two frozen seconds would show in the total of 3.
    engine.RunFrame(0.04f);
    EXPECT_FALSE(woke);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(woke);
    EXPECT_EQ(steps, 3);
}

TEST_F(TimeTest, BadTimeScalesStopTime) {
    // NaN compares false with everything, so a plain test for a negative scale would let it
    // through.
    for (float scale : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(scale);
        // Starting from 1 shows that a bad scale is turned into 0 and not merely ignored, which
        // would leave 1 in place.
        engine::Time::SetTimeScale(1);
        engine::Time::SetTimeScale(scale);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        steps = 0;
        engine.RunFrame(0.1f);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(engine::Time::deltaTime(), 0.0f);
    }
}

TEST(TimeReset, EachEngineStartsTheClockAfresh) {
    {
        engine::Engine first;
        first.StartEmptyScene();
        engine::Time::SetTimeScale(0.25f);
        first.RunFrame(0.1f);
        ASSERT_GT(engine::Time::unscaledTime(), 0.0);
    }
    engine::Engine second;
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::Time::time(), 0.0);
    EXPECT_EQ(engine::Time::unscaledTime(), 0.0);
    EXPECT_EQ(engine::Time::frameCount(), 0);
}

}  // namespace
}  // namespace coretest
