// The patrolling guards: circuits over waypoints, when they move on, and the two-point patrol's
// latched turn flags.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavMeshAgent.h"
#include "fixtures/game/guards/GuardScene.h"
#include "game/guards/PatrolEnemyAI.h"
#include "game/guards/PatrolScript.h"
#include "game/guards/PatrolScript1.h"

namespace guards_test {
namespace {

// Teleports a guard into trigger volumes and checks what three patrol scripts make of it: the
// agent's destination, the animator's flags and the scripts' own counters. For the two circuit
// scripts, a physics step delivers the contact that moves the waypoint index on, and the next
// frame turns the index into a destination, so tests run them in that order before reading either.
// PatrolTest builds the guard and its waypoints; TwoPointTest adds fixed markers for the
// flag-driven patrol. Between contacts the guard is parked at this spot, clear of the volumes.
constexpr glm::vec3 kAway{0, 0, -20};

class PatrolTest : public GuardScene {
protected:
    // These pointers refer to objects of the current scene and stay null until Body() fills them.
    // A test that starts another scene must call Body() again before using them.
    engine::GameObject* body = nullptr;
    engine::Animator* anim = nullptr;
    engine::NavMeshAgent* nav = nullptr;
    // Starting a new scene leaves the old transforms in this list, so tests clear it before
    // calling Waypoints() again.
    std::vector<engine::Transform*> points;

    engine::GameObject& Body(const char* controller) {
        body = &Object("Guard", kAway);
        auto& capsule = Capsule(*body, 0.4f, 1.8f);
        // Half the 1.8 height, which raises the capsule so that the guard's origin is at its feet.
        capsule.center = {0, 0.9f, 0};
        anim = &body->AddComponent<engine::Animator>();
        anim->controller = controller;
        nav = &body->AddComponent<engine::NavMeshAgent>();
        return *body;
    }
    // Waypoint volumes tagged "patrol", 10 apart along x.
    void Waypoints(int count) {
        for (int i = 0; i < count; ++i) {
            // Point0 lands at x = 10, Point1 at 20 and Point2 at 30, far enough apart that a guard
            // at one touches no other.
            points.push_back(
                &Volume("Point" + std::to_string(i), "patrol", {10.0f * static_cast<float>(i + 1), 0, 0}).transform());
        }
    }
    // The guard walks into waypoint i's volume and out again.
    void Visit(glm::vec3 at) {
        body->transform().SetPosition(at);
        Steps(1);
        body->transform().SetPosition(kAway);
        // The second step lets physics notice the exit. Without it the next visit could look like
        // a continued stay, which PatrolScript does not count.
        Steps(1);
    }
    template <class Patrol>
    int32_t X(const Patrol& patrol) const {
        return Read(patrol, "x");
    }
    static int32_t Read(const engine::Component& patrol, const char* field) {
        // Goes through the registered type information, so the tests reach a script's internal
        // numbers by field name. The name must match a registered field that holds an integer.
        return patrol.typeInfo()->FindField(field)->get(patrol).get<int32_t>();
    }
    static void Write(engine::Component& patrol, const char* field, int32_t value) {
        // Setting a field requires a resolver for object references. A plain integer has none to
        // look up, so this one finds nothing.
        struct NoObjects : engine::RefResolver {
            engine::GameObject* FindObject(std::string_view) override { return nullptr; }
        } none;
        patrol.typeInfo()->FindField(field)->set(patrol, value, none);
    }
};

TEST_F(PatrolTest, NewPatrolHasFiveEmptySlots) {
    EXPECT_EQ(PatrolScript().patrolPoint.size(), 5u);
    EXPECT_EQ(PatrolScript1().patrolPoint.size(), 5u);
}

TEST_F(PatrolTest, BothPatrolsWalkTheirCircuitInOrderAndWrap) {
    for (int kind = 0; kind < 2; ++kind) {
        // Three points test the order and the wrap; a single point tests that the index returns to
        // itself instead of running off the end.
        for (int count : {3, 1}) {
            SCOPED_TRACE(std::string(kind ? "PatrolScript1" : "PatrolScript") + ", " + std::to_string(count));
            StartScene(7);
            points.clear();
            Waypoints(count);
            Body("patrol");
            std::vector<glm::vec3> visited;
            auto frameAndLog = [&] {
                Frame();
                visited.push_back(nav->destination());
            };
            if (kind == 0) {
                body->AddComponent<PatrolScript>().patrolPoint = points;
            } else {
                body->AddComponent<PatrolScript1>().patrolPoint = points;
            }
            // Logged before any visit, so the first entry is the starting waypoint. With three
            // points the five entries are Point0, Point1, Point2, Point0, Point1.
            frameAndLog();
            for (int i = 0; i < 4; ++i) {
                Visit(points[static_cast<size_t>(i) % points.size()]->position());  // the current one
                frameAndLog();
            }
            std::vector<glm::vec3> expected;
            expected.reserve(5);
            for (int i = 0; i < 5; ++i) expected.push_back(points[static_cast<size_t>(i) % points.size()]->position());
            EXPECT_EQ(visited, expected);
            EXPECT_TRUE(anim->GetBool("CanPatrol"));
        }
    }
}

TEST_F(PatrolTest, PatrolScriptFacesItsWaypoint) {
    Waypoints(1);
    Body("patrol").AddComponent<PatrolScript>().patrolPoint = points;
    // Ten units short of Point0 along z, at the same x, so the direction to the waypoint is
    // exactly +z.
    body->transform().SetPosition({10, 0, -10});
    Frame();
    EXPECT_NEAR(glm::distance(body->transform().forward(), glm::vec3(0, 0, 1)), 0, 1e-4f);
}

TEST_F(PatrolTest, PatrolScriptAdvancesOncePerVisit) {
    Waypoints(3);
    auto& patrol = Body("patrol").AddComponent<PatrolScript>();
    patrol.patrolPoint = points;
    Frame();
    body->transform().SetPosition(points[0]->position());
    // Twenty steps inside one volume report contact again and again, yet the index moves only from
    // 0 to 1.
    Steps(20);
    EXPECT_EQ(X(patrol), 1);
    body->transform().SetPosition(kAway);
    Steps(1);
    body->transform().SetPosition(points[0]->position());
    Steps(5);
    EXPECT_EQ(X(patrol), 2);

    // Two overlapping volumes: leaving one while inside the other advances again.
    auto& overlap = Volume("Overlap", "patrol", points[2]->position() + glm::vec3(1.5f, 0, 0));
    // Point2 is at x = 30 and the overlap at 31.5, so 30.75 lies inside both. Their two contacts
    // together advance the index just once, from 2 round to 0.
    body->transform().SetPosition(points[2]->position() + glm::vec3(0.75f, 0, 0));
    Steps(3);
    EXPECT_EQ(X(patrol), 0);
    overlap.transform().SetPosition(kAway + glm::vec3(0, 0, -10));
    Steps(1);  // the exit resets the count
    Steps(1);  // the next report inside the other volume moves on
    EXPECT_EQ(X(patrol), 1);
}

TEST_F(PatrolTest, PatrolScript1AdvancesOnEnteringAnyPatrolVolume) {
    Waypoints(3);
    auto& patrol = Body("patrol").AddComponent<PatrolScript1>();
    patrol.patrolPoint = points;
    Frame();
    auto& stray = Volume("Stray", "patrol", {0, 0, 30});
    auto& other = Volume("Other", "sound", {0, 0, 40});
    // This volume is not in the circuit; its "patrol" tag alone is enough to move the index from 0
    // to 1.
    Visit(stray.transform().position());
    EXPECT_EQ(X(patrol), 1);
    body->transform().SetPosition(points[1]->position());
    // Entering counts once and staying adds nothing, so ten steps still give 2.
    Steps(10);
    EXPECT_EQ(X(patrol), 2);
    Visit(other.transform().position());
    EXPECT_EQ(X(patrol), 2);
    Frame();
    EXPECT_EQ(nav->destination(), points[2]->position());
}

// The contact count and the waypoint index are 32-bit numbers a scenario may set anywhere; at
// the top of their range they wrap round instead of overflowing.
TEST_F(PatrolTest, CountsWrapAtTheirTop) {
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
    Waypoints(2);
    auto& patrol = Body("patrol").AddComponent<PatrolScript>();
    patrol.patrolPoint = points;
    Frame();
    Write(patrol, "counter", kTop);
    body->transform().SetPosition(points[0]->position());
    Steps(1);
    // One report adds one: 2147483647 becomes -2147483648. The index stays at 0 because the count
    // did not start from its reset value.
    EXPECT_EQ(Read(patrol, "counter"), kBottom);
    EXPECT_EQ(X(patrol), 0);  // not the first report of a visit

    StartScene(7);
    points.clear();
    Waypoints(2);
    auto& circuit = Body("patrol").AddComponent<PatrolScript1>();
    circuit.patrolPoint = points;
    Frame();
    Write(circuit, "x", kTop);
    Visit(points[0]->position());
    EXPECT_EQ(X(circuit), kBottom);
}

// Records the agent's destination when the guard enters a volume.
class DestinationProbe : public engine::Behaviour {
public:
    engine::NavMeshAgent* nav = nullptr;
    // Starts at the origin, which is neither patrol point, so an entry that was never heard cannot
    // pass for a match.
    glm::vec3 seen{0};

protected:
    void OnTriggerEnter(engine::Collider&) override { seen = nav->destination(); }
};

class TwoPointTest : public PatrolTest {
protected:
    PatrolEnemyAI* patrol = nullptr;
    engine::GameObject* start = nullptr;
    engine::GameObject* one = nullptr;
    engine::GameObject* two = nullptr;
    engine::GameObject* turnF = nullptr;
    engine::GameObject* turnB = nullptr;

    TwoPointTest() {
        start = &Volume("Start", "startpos", {0, 0, 10});
        // The two patrol points are plain objects without volumes: they serve only as
        // destinations, while the start and turn markers are triggers.
        one = &Object("Point1", {10, 0, 0});
        two = &Object("Point2", {-10, 0, 0});
        turnF = &Volume("TurnF", "TurnFTags", {0, 0, 20});
        turnB = &Volume("TurnB", "TurnBTags", {0, 0, 30});
        patrol = &Body("patrol").AddComponent<PatrolEnemyAI>();
        patrol->StartPosition = &start->transform();
        patrol->PatrolPoint1 = &one->transform();
        patrol->PatrolPoint2 = &two->transform();
    }
    // One frame of one physics step with the guard in the volume.
    void Enter(engine::GameObject& volume) {
        body->transform().SetPosition(volume.transform().position());
        // A frame exactly one fixed step long runs both the contact callbacks and the script's
        // frame update, so a test sees their combined result.
        engine.RunFrame(engine::Time::kFixedStep);
    }
};

TEST_F(TwoPointTest, NothingHappensUntilAFlagIsSet) {
    const glm::vec3 before = nav->destination();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(nav->destination(), before);
    for (const char* p :
         {"CanPatrol", "CanF2BTurn", "CanB2FTurn", "CanAction", "StartAction", "EndAction", "GoIdeal"}) {
        EXPECT_FALSE(anim->GetBool(p)) << p;
    }
}

TEST_F(TwoPointTest, TurnVolumesLatchTheirFlags) {
    Enter(*turnF);
    EXPECT_TRUE(patrol->F2BTurn);
    EXPECT_TRUE(anim->GetBool("CanF2BTurn"));
    EXPECT_NE(nav->destination(), two->transform().position());  // not patrolling: no steering
    Enter(*turnB);
    EXPECT_TRUE(patrol->B2FTurn);
    EXPECT_TRUE(patrol->F2BTurn);
    EXPECT_TRUE(anim->GetBool("CanB2FTurn"));
}

TEST_F(TwoPointTest, PatrollingGuardTurnsToPointTwoForOneStep) {
    patrol->CanPatrol = true;
    Frame();
    EXPECT_EQ(nav->destination(), one->transform().position());
    // The probe hears the entry after the patrol: the step steers to point 2, the frame back.
    auto& probe = body->AddComponent<DestinationProbe>();
    probe.nav = nav;
    Enter(*turnF);
    // Mid-step the destination is (-10, 0, 0); by the end of the frame it is (10, 0, 0) again.
    // Checking only after the frame would miss the turn.
    EXPECT_EQ(probe.seen, two->transform().position());
    EXPECT_EQ(nav->destination(), one->transform().position());
    EXPECT_TRUE(anim->GetBool("CanF2BTurn"));
}

TEST_F(TwoPointTest, StartVolumeStartsThePatrol) {
    Enter(*start);
    EXPECT_TRUE(anim->GetBool("GoIdeal"));
    EXPECT_TRUE(patrol->CanPatrol);
    EXPECT_EQ(nav->destination(), one->transform().position());
    EXPECT_TRUE(anim->GetBool("CanPatrol"));
}

TEST_F(TwoPointTest, EditorFlagsRaiseTheirParametersEveryFrame) {
    patrol->GotoStart = true;
    patrol->CanAction = true;
    patrol->StartAction = true;
    patrol->EndAction = true;
    Frame();
    EXPECT_EQ(nav->destination(), start->transform().position());
    for (const char* p : {"CanPatrol", "CanAction", "StartAction", "EndAction"}) EXPECT_TRUE(anim->GetBool(p)) << p;
    // Lowering the parameter by hand while the script's flag stays set shows that the script
    // raises it each frame, not just when the flag changes.
    anim->SetBool("CanAction", false);
    Frame();
    EXPECT_TRUE(anim->GetBool("CanAction"));
    // With the patrol on too, point 1, set last, holds.
    patrol->CanPatrol = true;
    Frame();
    EXPECT_EQ(nav->destination(), one->transform().position());
}

}  // namespace
}  // namespace guards_test
