// Trigger volumes: enter, stay and exit by physics step, to every behaviour of both objects.
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// Writes "Enter:Other", "Stay:Other", "Exit:Other" into a shared journal.
class TriggerLog : public engine::Behaviour {
public:
    std::vector<std::string>* journal = nullptr;

protected:
    void OnTriggerEnter(engine::Collider& other) override { Write("Enter", other); }
    void OnTriggerStay(engine::Collider& other) override { Write("Stay", other); }
    void OnTriggerExit(engine::Collider& other) override { Write("Exit", other); }

private:
    void Write(const char* what, engine::Collider& other) {
        journal->push_back(gameObject().name + " " + what + ":" + other.gameObject().name);
    }
};

class TriggerTest : public PhysicsFixture {
protected:
    std::vector<std::string> journal;

    void Listen(engine::Component& onObject) { onObject.gameObject().AddComponent<TriggerLog>().journal = &journal; }
    // One frame, one physics step; what was told in it.
    std::vector<std::string> Step() {
        journal.clear();
        Frame();
        return journal;
    }
    using Lines = std::vector<std::string>;
};

TEST_F(TriggerTest, EnterStayEachStepThenExitForBothSides) {
    auto& device = Box("Clock", {0, 0, 0}, {2, 2, 2}, true);
    auto& guard = Capsule("Guard", {5, 1, 0}, 0.5f, 2);
    Listen(device);
    Listen(guard);
    EXPECT_EQ(Step(), Lines{});

    guard.transform().SetPosition({0.5f, 1, 0});
    EXPECT_EQ(Step(), (Lines{"Clock Enter:Guard", "Guard Enter:Clock", "Clock Stay:Guard", "Guard Stay:Clock"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Step(), (Lines{"Clock Stay:Guard", "Guard Stay:Clock"}));

    guard.transform().SetPosition({5, 1, 0});
    EXPECT_EQ(Step(), (Lines{"Clock Exit:Guard", "Guard Exit:Clock"}));
    EXPECT_EQ(Step(), Lines{});
}

// On its first stay with the crate, gives another object a journal writer.
class GivesListener : public engine::Behaviour {
public:
    engine::GameObject* to = nullptr;
    std::vector<std::string>* journal = nullptr;

protected:
    void OnTriggerStay(engine::Collider& other) override {
        if (!to || other.gameObject().name != "Crate") return;
        to->AddComponent<TriggerLog>().journal = journal;
        to = nullptr;
    }
};

// Objects none of whose behaviours hears a callback are skipped once known; a listener added
// later, between steps or by another object's callback in the step, hears at once.
TEST_F(TriggerTest, ListenerAddedToAQuietPairHearsAtOnce) {
    auto& pad = Box("Pad", {0, 0, 0}, {2, 2, 2}, true);
    auto& crate = Box("Crate", {0.5f, 0, 0}, {1, 1, 1});
    auto& rock = Box("Rock", {-0.5f, 0, 0}, {1, 1, 1});
    EXPECT_EQ(Step(), Lines{});
    EXPECT_EQ(Step(), Lines{});
    Listen(crate);
    EXPECT_EQ(Step(), Lines{"Crate Stay:Pad"});
    // The pad's pair with the crate is told before its pair with the rock.
    auto& giver = pad.gameObject().AddComponent<GivesListener>();
    giver.to = &rock.gameObject();
    giver.journal = &journal;
    EXPECT_EQ(Step(), (Lines{"Crate Stay:Pad", "Rock Stay:Pad"}));
    EXPECT_EQ(Step(), (Lines{"Crate Stay:Pad", "Rock Stay:Pad"}));
}

TEST_F(TriggerTest, BoundsTouchingIsNotEnough) {
    // A sphere in the corner of a box's bounds: the bounds overlap, the shapes do not.
    auto& post = Box("Post", {0, 0, 0}, {2, 2, 2}, true);
    auto& ball = Sphere("Ball", {1.6f, 1.6f, 1.6f}, 0.8f);
    Listen(post);
    EXPECT_EQ(Step(), Lines{});
    ball.transform().SetPosition({1.6f, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Post Enter:Ball", "Post Stay:Ball"}));
}

TEST_F(TriggerTest, LeavingEndsTheOverlapAtTheNextStep) {
    struct Case {
        const char* name;
        void (*leave)(engine::Collider& guard);
        Lines told;  // at the step after leaving
    };
    const Case cases[] = {
        {"collider disabled",
         [](engine::Collider& g) { g.SetEnabled(false); },
         {"Device Exit:Guard", "Guard Exit:Device"}},
        {"object deactivated", [](engine::Collider& g) { g.gameObject().SetActive(false); }, {"Device Exit:Guard"}},
        {"moved away",
         [](engine::Collider& g) {
             g.transform().SetPosition({9, 0, 0});
         },
         {"Device Exit:Guard", "Guard Exit:Device"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& device = Box("Device", {0, 0, 0}, {2, 2, 2}, true);
        auto& guard = Sphere("Guard", {0, 0, 0}, 0.5f);
        Listen(device);
        Listen(guard);
        Step();
        ASSERT_EQ(Step(), (Lines{"Device Stay:Guard", "Guard Stay:Device"}));
        c.leave(guard);
        EXPECT_EQ(Step(), c.told);
        EXPECT_EQ(Step(), Lines{});
        engine::Destroy(&device.gameObject());
        engine::Destroy(&guard.gameObject());
        Step();
    }
}

TEST_F(TriggerTest, ReenablingEntersAgain) {
    auto& device = Box("Device", {0, 0, 0}, {2, 2, 2}, true);
    auto& guard = Sphere("Guard", {0, 0, 0}, 0.5f);
    Listen(device);
    Step();
    guard.SetEnabled(false);
    EXPECT_EQ(Step(), Lines{"Device Exit:Guard"});
    guard.SetEnabled(true);
    EXPECT_EQ(Step(), (Lines{"Device Enter:Guard", "Device Stay:Guard"}));
}

TEST_F(TriggerTest, DestroyedSideLeavesOnlyTheSurvivorToHearTheExit) {
    auto& device = Box("Device", {0, 0, 0}, {2, 2, 2}, true);
    auto& guard = Sphere("Guard", {0, 0, 0}, 0.5f);
    Listen(device);
    Listen(guard);
    Step();
    journal.clear();
    engine::Destroy(&guard.gameObject());
    Frame();  // its step still sees the guard; it goes at the frame's end
    EXPECT_EQ(journal, (Lines{"Device Stay:Guard", "Guard Stay:Device", "Device Exit:Guard"}));
    EXPECT_EQ(Step(), Lines{});

    // The trigger itself destroyed: the solid hears it.
    auto& volume = Box("Volume", {10, 0, 0}, {2, 2, 2}, true);
    auto& walker = Sphere("Walker", {10, 0, 0}, 0.5f);
    Listen(walker);
    Step();
    journal.clear();
    engine::Destroy(&volume.gameObject());
    Frame();
    EXPECT_EQ(journal.back(), "Walker Exit:Volume");
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(TriggerTest, DisabledBehavioursStillHear) {
    auto& device = Box("Device", {0, 0, 0}, {2, 2, 2}, true);
    auto& log = device.gameObject().AddComponent<TriggerLog>();
    log.journal = &journal;
    log.SetEnabled(false);
    Sphere("Guard", {0, 0, 0}, 0.5f);
    EXPECT_EQ(Step(), (Lines{"Device Enter:Guard", "Device Stay:Guard"}));
}

TEST_F(TriggerTest, TwoTriggersTellEachOther) {
    auto& a = Box("A", {0, 0, 0}, {2, 2, 2}, true);
    auto& b = Sphere("B", {1, 0, 0}, 0.5f, true);
    Listen(a);
    Listen(b);
    EXPECT_EQ(Step(), (Lines{"A Enter:B", "B Enter:A", "A Stay:B", "B Stay:A"}));
}

TEST_F(TriggerTest, StaticVolumesCreatedOverlappingCount) {
    // Neither ever moves: a post and a device placed into each other.
    auto& post = Box("Post", {0, 0, 0}, {1, 1, 1}, true);
    Box("Pillar", {0.5f, 0, 0}, {1, 1, 1});
    Listen(post);
    EXPECT_EQ(Step(), (Lines{"Post Enter:Pillar", "Post Stay:Pillar"}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Step(), Lines{"Post Stay:Pillar"});
}

TEST_F(TriggerTest, TwoSolidsNeverTrigger) {
    Box("WallA", {0, 0, 0}, {2, 2, 2});
    auto& b = Box("WallB", {0.5f, 0, 0}, {2, 2, 2});
    Listen(b);
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(TriggerTest, CapsuleRadiusChangedAtRunTimeReachesFartherVolumes) {
    auto& marker = Box("Marker", {2, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
    auto& guard = Capsule("Guard", {0, 1, 0}, 0.5f, 4);
    Listen(marker);
    EXPECT_EQ(Step(), Lines{});

    // Through the registry, as a scenario or scene writes it.
    const engine::FieldInfo* radius = guard.typeInfo()->FindField("radius");
    ASSERT_NE(radius, nullptr);
    struct None : engine::RefResolver {
        engine::GameObject* FindObject(std::string_view) override { return nullptr; }
    } none;
    radius->set(guard, engine::Json(2.0f), none);
    EXPECT_FLOAT_EQ(guard.radius, 2.0f);
    EXPECT_EQ(radius->get(guard), engine::Json(2.0f));
    EXPECT_EQ(Step(), (Lines{"Marker Enter:Guard", "Marker Stay:Guard"}));

    // And from code, as a guard's script sets it.
    guard.SetRadius(0.5f);
    EXPECT_EQ(Step(), Lines{"Marker Exit:Guard"});
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({-5, 1, 0}, {1, 0, 0}, 10, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
