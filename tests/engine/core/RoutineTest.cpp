// Timed routines: waits in scaled seconds, independent instances, and ending with their object.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

// Drives a real engine frame by frame and checks when coroutines resume and what ends them. A test
// puts probes in the empty scene, starts coroutines on them, calls RunFrame and compares counters
// or the shared trail with the wanted outcome. Frame times are passed in by hand, so results do
// not depend on the machine's speed. The coroutines write through references to test locals or to
// the trail, so those must outlive the last resume.
class RoutineTest : public testing::Test {
protected:
    // Take empties the event record, which outlives a single probe, so the next test does not
    // inherit these events.
    void TearDown() override { Probe::Take(); }

    Probe& AddProbe(const char* name) { return scene.CreateObject(name).AddComponent<Probe>(); }

    // Counts up once per resume, forever.
    static engine::Routine Ticker(int& ticks, float seconds) {
        // The wait gives up a frame even when seconds is 0, so this endless loop cannot hang a
        // frame.
        while (true) {
            co_await engine::Wait{seconds};
            ++ticks;
        }
    }

    engine::Engine engine;
    // A reference into the engine, so it must stay declared after it: members are initialised in
    // declaration order.
    engine::Scene& scene = engine.StartEmptyScene("Routines");
    std::vector<std::string> trail;  // what the routines did, in order
};

TEST_F(RoutineTest, WaitLastsItsScaledSecondsAndNoLess) {
    struct Case {
        const char* name;
        float frameTime, timeScale, seconds;
        int framesWanted;  // frames after the starting one until it resumes
    } cases[] = {
        {"0.1 s at 60 Hz", 1 / 60.0f, 1, 0.1f, 6},
        {"0.1 s at 30 Hz", 1 / 30.0f, 1, 0.1f, 3},
        {"0.1 s at half speed", 1 / 60.0f, 0.5f, 0.1f, 12},
        {"1 s at 60 Hz", 1 / 60.0f, 1, 1.0f, 60},
        {"no wait still yields a frame", 1 / 60.0f, 1, 0.0f, 1},
        {"shorter than a frame", 1 / 30.0f, 1, 0.001f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, so the half speed of the third does not reach the fourth. At half
        // speed a 1/60 s frame adds 1/120 s, so 0.1 s takes 12 frames instead of 6.
        engine::Time::SetTimeScale(c.timeScale);
        Probe& probe = AddProbe(c.name);
        bool resumed = false;
        probe.onStart = [&](Probe& self) {
            // The flag and the seconds are parameters, not captures: parameters are kept in the
            // coroutine frame, while captures would die with this temporary lambda before the
            // first resume.
            self.StartRoutine([](bool& flag, float seconds) -> engine::Routine {
                co_await engine::Wait{seconds};
                flag = true;
            }(resumed, c.seconds));
        };
        engine.RunFrame(c.frameTime);  // Start runs here
        ASSERT_TRUE(probe.started());
        int frames = 0;
        // The cap turns a routine that never resumes into a failed count instead of a hang.
        while (!resumed && frames < 1000) {
            engine.RunFrame(c.frameTime);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesWanted);
        engine::Destroy(&probe.gameObject());
        engine.RunFrame(c.frameTime);
    }
}

TEST_F(RoutineTest, InstancesOfOneRoutineRunIndependently) {
    Probe& probe = AddProbe("Host");
    // The name is taken by value so that each instance owns its string; a reference to the
    // temporary made from "a" would dangle after the first wait.
    auto countdown = [](std::vector<std::string>& out, std::string name, int times) -> engine::Routine {
        for (int i = 1; i <= times; ++i) {
            co_await engine::Wait{0.02f};
            out.push_back(name + std::to_string(i));
        }
    };
    probe.StartRoutine(countdown(trail, "a", 3));
    probe.StartRoutine(countdown(trail, "b", 1));
    engine.RunFrame(0.02f);
    probe.StartRoutine(countdown(trail, "c", 2));
    for (int i = 0; i < 4; ++i) engine.RunFrame(0.02f);
    // c starts one frame after a and stays one step behind, so a2 pairs with c1 and a3 with c2.
    // Within a frame, routines resume in the order they were started.
    EXPECT_EQ(trail, (std::vector<std::string>{"a1", "b1", "a2", "c1", "a3", "c2"}));
    EXPECT_EQ(engine.routines().running(), 0u);
}

TEST_F(RoutineTest, RoutinesEndWithTheirObject) {
    struct Case {
        const char* name;
        void (*end)(engine::GameObject&);
        bool destroys;
    } cases[] = {
        {"destroyed", [](engine::GameObject& o) { engine::Destroy(&o); }, true},
        {"deactivated", [](engine::GameObject& o) { o.SetActive(false); }, false},
        {"parent deactivated", [](engine::GameObject& o) { o.parent()->SetActive(false); }, false},
        {"parent destroyed", [](engine::GameObject& o) { engine::Destroy(o.parent()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& parent = scene.CreateObject(std::string("Parent ") + c.name);
        auto& child = scene.CreateObject("Child", &parent);
        Probe& probe = child.AddComponent<Probe>();
        int ticks = 0, neighbourTicks = 0;
        probe.StartRoutine(Ticker(ticks, 0));
        // The neighbour sits on an unrelated object and shows that ending one object's routines
        // leaves others running.
        AddProbe("Neighbour").StartRoutine(Ticker(neighbourTicks, 0));
        // Started between frames: the first resume is in the second frame.
        engine.RunFrame(kFrame);
        engine.RunFrame(kFrame);
        ASSERT_EQ(ticks, 1);

        c.end(child);
        engine.RunFrame(kFrame);
        int ticksAtEnd = ticks;
        EXPECT_LE(ticksAtEnd, 2);  // a destroy lands at the end of the frame
        // After a destroy the child reference no longer points at a live object, so only the
        // deactivated cases may touch it again.
        if (!c.destroys) {
            parent.SetActive(true);
            child.SetActive(true);  // coming back does not revive it
        }
        for (int i = 0; i < 5; ++i) engine.RunFrame(kFrame);
        EXPECT_EQ(ticks, ticksAtEnd);
        // One tick in the first two frames, one in the frame of the ending and five in the loop
        // make 7.
        EXPECT_EQ(neighbourTicks, 7);
        EXPECT_EQ(engine.routines().running(), 1u);
        // The neighbour still holds a reference to a counter local to this pass, so it must stop
        // before the pass ends.
        engine.routines().StopAll();
        for (auto& o : scene.objects()) engine::Destroy(o.get());
        engine.RunFrame(kFrame);
    }
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsThere) {
    struct Case {
        const char* name;
        bool waitFirst;
    } cases[] = {{"after a wait", true}, {"before its first wait", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trail.clear();
        Probe& probe = AddProbe(c.name);
        auto hideSelf = [](Probe& self, std::vector<std::string>& out, bool waitFirst) -> engine::Routine {
            if (waitFirst) co_await engine::Wait{0.02f};
            // Deactivating does not cut the routine off mid-step: it runs on to its next wait,
            // which is why "hidden" is still recorded.
            self.gameObject().SetActive(false);
            out.push_back("hidden");
            co_await engine::Wait{0.02f};
            out.push_back("ran on");  // the object is off: never reached
        };
        probe.StartRoutine(hideSelf(probe, trail, c.waitFirst));
        // Five frames give 0.1 s against at most 0.04 s of waits, enough for "ran on" to appear if
        // the routine survived.
        for (int i = 0; i < 5; ++i) engine.RunFrame(0.02f);
        EXPECT_EQ(trail, std::vector<std::string>{"hidden"});
        EXPECT_FALSE(probe.gameObject().activeSelf());
        EXPECT_EQ(engine.routines().running(), 0u);
    }
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyThatComponent) {
    Probe& first = AddProbe("Host");
    Probe& second = first.gameObject().AddComponent<Probe>();
    int firstTicks = 0, secondTicks = 0;
    first.StartRoutine(Ticker(firstTicks, 0));
    // Both routines share one counter, so the 2 expected below is one tick from each.
    first.StartRoutine(Ticker(firstTicks, 0));
    second.StartRoutine(Ticker(secondTicks, 0));
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
    first.StopAllRoutines();
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
    EXPECT_EQ(firstTicks, 2);
    EXPECT_EQ(secondTicks, 3);
    EXPECT_EQ(engine.routines().running(), 1u);

    // A routine that stops its own component's routines ends at its next wait.
    trail.clear();
    auto selfStop = [](Probe& self, std::vector<std::string>& out) -> engine::Routine {
        co_await engine::Wait{0};
        self.StopAllRoutines();
        out.push_back("stopped");
        co_await engine::Wait{0};
        out.push_back("ran on");
    };
    // Starting again on the same component also shows that an earlier StopAllRoutines does not bar
    // new routines.
    first.StartRoutine(selfStop(first, trail));
    for (int i = 0; i < 3; ++i) engine.RunFrame(kFrame);
    EXPECT_EQ(trail, std::vector<std::string>{"stopped"});
}

TEST_F(RoutineTest, FaultInARoutineEndsItWithOneLogLine) {
    LogCapture log;
    Probe& probe = AddProbe("Alarm");
    auto needsCamera = [](std::vector<std::string>& out) -> engine::Routine {
        co_await engine::Wait{0};
        engine::GameObject* camera = nullptr;
        // The null camera makes Require raise the fault inside the coroutine, so the line after it
        // must not run.
        engine::Require(camera, "CameraObj");
        out.push_back("ran on");
    };
    probe.StartRoutine(needsCamera(trail));
    for (int i = 0; i < 3; ++i) engine.RunFrame(kFrame);
    EXPECT_TRUE(trail.empty());
    EXPECT_EQ(
        log.CountWith("configuration fault: object \"Alarm\", component CoreProbe, routine: CameraObj is not set"), 1)
        << log.All();
    EXPECT_EQ(engine.routines().running(), 0u);
}

}  // namespace
}  // namespace coretest
