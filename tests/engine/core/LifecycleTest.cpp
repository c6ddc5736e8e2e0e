// Component lifecycle and frame order: Awake, OnEnable, Start, FixedUpdate, Update, OnDisable,
// OnDestroy, as objects start, activate, deactivate and leave.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {

TIPTOE_REGISTER(CoreProbe) { registry.Type<Probe>("CoreProbe").Field("counter", &Probe::counter); }

namespace {

using Events = std::vector<std::string>;
constexpr float kOneStep = 0.02f;  // a frame that owes exactly one physics step

class LifecycleTest : public testing::Test {
protected:
    void SetUp() override { Probe::Take(); }
    void TearDown() override { Probe::Take(); }

    // A scene built before it starts, as the loader builds one.
    std::unique_ptr<engine::Scene> pending = std::make_unique<engine::Scene>("Pending", 0);
    engine::Engine engine;

    Probe& AddProbe(engine::GameObject& object) { return object.AddComponent<Probe>(); }

    // The events since the last call, but the physics steps (their count is the time suite's).
    static Events Lifecycle() {
        Events out;
        for (auto& e : Probe::Take()) {
            if (!e.ends_with(".FixedUpdate")) out.push_back(e);
        }
        return out;
    }
};

TEST_F(LifecycleTest, StartRunsAfterEveryAwakeAndBeforeTheFirstUpdate) {
    auto& a = pending->CreateObject("A");
    auto& b = pending->CreateObject("B");
    AddProbe(a);
    AddProbe(b).onUpdate = [&a](Probe& self) {
        if (self.counter++ == 1) engine::Destroy(&a);
    };
    engine.StartScene(std::move(pending));
    EXPECT_EQ(Probe::Take(), (Events{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));

    engine.RunFrame(kOneStep);
    EXPECT_EQ(Probe::Take(), (Events{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update"}));

    // B destroys A in its Update: A has already updated this frame and leaves at its end.
    engine.RunFrame(kOneStep);
    EXPECT_EQ(Probe::Take(),
              (Events{"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(engine.scene()->Find("A"), nullptr);

    engine.RunFrame(kOneStep);
    EXPECT_EQ(Probe::Take(), (Events{"B.FixedUpdate", "B.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectsAndDisabledBehavioursWaitUntilTurnedOn) {
    auto& sleeper = pending->CreateObject("Sleeper");
    AddProbe(sleeper);
    sleeper.SetActive(false);
    auto& idle = pending->CreateObject("Idle");
    AddProbe(idle).SetEnabled(false);
    engine.StartScene(std::move(pending));
    // The disabled behaviour wakes; the inactive object does not.
    EXPECT_EQ(Lifecycle(), (Events{"Idle.Awake"}));
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
    EXPECT_EQ(Probe::Take(), Events{});  // no physics steps either

    sleeper.SetActive(true);
    idle.GetComponent<Probe>()->SetEnabled(true);
    EXPECT_EQ(Lifecycle(), (Events{"Sleeper.Awake", "Sleeper.OnEnable", "Idle.OnEnable"}));
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Sleeper.Start", "Idle.Start", "Sleeper.Update", "Idle.Update"}));

    // Off and on again: no second Awake or Start.
    idle.GetComponent<Probe>()->SetEnabled(false);
    idle.GetComponent<Probe>()->SetEnabled(true);
    sleeper.SetActive(false);
    sleeper.SetActive(true);
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Idle.OnDisable", "Idle.OnEnable", "Sleeper.OnDisable", "Sleeper.OnEnable",
                                   "Sleeper.Update", "Idle.Update"}));
}

TEST_F(LifecycleTest, DeactivatingAParentStopsItsWholeSubtree) {
    auto& parent = pending->CreateObject("Parent");
    auto& child = pending->CreateObject("Child", &parent);
    auto& grandchild = pending->CreateObject("Grandchild", &child);
    auto& resting = pending->CreateObject("Resting", &parent);
    resting.SetActive(false);
    for (auto* o : {&parent, &child, &grandchild, &resting}) AddProbe(*o);
    engine.StartScene(std::move(pending));
    engine.RunFrame(kFrame);
    Probe::Take();

    parent.SetActive(false);
    EXPECT_EQ(Lifecycle(), (Events{"Parent.OnDisable", "Child.OnDisable", "Grandchild.OnDisable"}));
    EXPECT_TRUE(grandchild.activeSelf());
    EXPECT_FALSE(grandchild.activeInHierarchy());
    engine.RunFrame(kOneStep);
    EXPECT_EQ(Probe::Take(), Events{});

    // The child that was off on its own stays off (and asleep) when the parent returns.
    parent.SetActive(true);
    EXPECT_EQ(Lifecycle(), (Events{"Parent.OnEnable", "Child.OnEnable", "Grandchild.OnEnable"}));
    EXPECT_FALSE(resting.activeInHierarchy());
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Parent.Update", "Child.Update", "Grandchild.Update"}));
}

TEST_F(LifecycleTest, FrameOrderFollowsTheHierarchyAsItChanges) {
    auto& x = pending->CreateObject("X");
    auto& y = pending->CreateObject("Y");
    auto& z = pending->CreateObject("Z");
    for (auto* o : {&x, &y, &z}) AddProbe(*o);
    engine.StartScene(std::move(pending));
    Lifecycle();
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"X.Start", "Y.Start", "Z.Start", "X.Update", "Y.Update", "Z.Update"}));

    // X moves under Z: it updates after its new parent.
    x.SetParent(&z);
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Y.Update", "Z.Update", "X.Update"}));

    // A behaviour starting on Y gives X, later in the order and long started, a new one: it
    // wakes at once and starts in the same pass, before anything updates.
    AddProbe(y).onStart = [&x](Probe&) { x.AddComponent<Probe>(); };
    EXPECT_EQ(Lifecycle(), (Events{"Y.Awake", "Y.OnEnable"}));
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Y.Start", "X.Awake", "X.OnEnable", "X.Start", "Y.Update", "Y.Update", "Z.Update",
                                   "X.Update", "X.Update"}));

    // Switched off between frames, then back on.
    y.GetComponent<Probe>()->SetEnabled(false);
    z.SetActive(false);
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Y.OnDisable", "Z.OnDisable", "X.OnDisable", "X.OnDisable", "Y.Update"}));
    z.SetActive(true);
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(),
              (Events{"Z.OnEnable", "X.OnEnable", "X.OnEnable", "Y.Update", "Z.Update", "X.Update", "X.Update"}));
}

TEST_F(LifecycleTest, ComponentAddedToALiveObjectWakesAtOnceAndStartsNextFrame) {
    engine.StartScene(std::move(pending));
    auto& host = engine.scene()->CreateObject("Host");
    AddProbe(host).onUpdate = [](Probe& self) {
        if (self.counter++ == 0) {
            auto& late = self.gameObject().scene().CreateObject("Late");
            late.AddComponent<Probe>();
        }
    };
    EXPECT_EQ(Lifecycle(), (Events{"Host.Awake", "Host.OnEnable"}));

    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Host.Start", "Host.Update", "Late.Awake", "Late.OnEnable"}));
    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Late.Start", "Host.Update", "Late.Update"}));
}

TEST_F(LifecycleTest, DestroyedChildIsToldOnceAndItsParentPlaysOn) {
    auto& parent = pending->CreateObject("Parent");
    auto& child = pending->CreateObject("Child", &parent);
    auto& leaf = pending->CreateObject("Leaf", &child);
    for (auto* o : {&parent, &child, &leaf}) AddProbe(*o);
    engine.StartScene(std::move(pending));
    engine.RunFrame(kFrame);
    Probe::Take();

    engine::Destroy(&child);
    engine::Destroy(&child);  // twice is still once
    EXPECT_EQ(Lifecycle(), Events{});
    engine.RunFrame(kFrame);
    Events events = Lifecycle();
    EXPECT_EQ(events, (Events{"Parent.Update", "Child.Update", "Leaf.Update", "Leaf.OnDisable", "Leaf.OnDestroy",
                              "Child.OnDisable", "Child.OnDestroy"}));
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(engine.scene()->objects().size(), 1u);

    engine.RunFrame(kFrame);
    EXPECT_EQ(Lifecycle(), (Events{"Parent.Update"}));
}

TEST_F(LifecycleTest, DestroyedObjectCannotStartRoutinesFromOnDestroy) {
    engine.StartScene(std::move(pending));
    auto& doomed = engine.scene()->CreateObject("Doomed");
    int resumed = 0;
    auto& probe = AddProbe(doomed);
    probe.onDestroy = [&resumed](Probe& self) {
        self.StartRoutine([](int& flag) -> engine::Routine {
            co_await engine::Wait{0.0f};
            ++flag;
        }(resumed));
    };
    engine.RunFrame(kFrame);
    engine::Destroy(&doomed);
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(engine.routines().running(), 0u);
}

}  // namespace
}  // namespace coretest
