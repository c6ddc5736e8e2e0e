// TutoralManager: the stages its operations open, the camera showings, the clock, the key
// display and the keypad, and putting the player back.
#include "game/levels/TutoralManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/flow/Flowchart.h"
#include "fixtures/game/player/PlayerScene.h"
#include "game/guards/Enemy1AI.h"
#include "game/guards/Enemy1Sight.h"

namespace {

using playertest::PlayerScene;

constexpr glm::vec3 kPlayerStart{0, 0, 0};

// The tutorial reduced to what its manager touches. The guard stands 3 units ahead of the
// player, facing it, so it sees the player whenever its sight runs.
struct Tutorial {
    PlayerScene level{"Tutorial", 2};
    engine::GameObject* player = nullptr;
    engine::GameObject* enemy = nullptr;
    engine::GameObject* key = nullptr;
    engine::GameObject* clock = nullptr;
    engine::GameObject* door = nullptr;
    engine::GameObject* secondaryCam = nullptr;
    engine::GameObject* look = nullptr;
    // Indexed by the number in the object's name, 1 to 5; slot 0 stays null.
    engine::GameObject* flowchart[6] = {};
    TutoralManager* manager = nullptr;

    // Builds the scene in dependency order: static flags first, then the objects, then the manager
    // that refers to them. The statics outlive any one scene, so a value left by an earlier test
    // would otherwise be there when the manager wakes.
    Tutorial() {
        TutoralManager::CanEndLevel = false;
        TutoralManager::IsTellAbouEnemy = false;
        TutoralManager::DidGameRun = 0;
        Enemy1AI::IsDistraction1 = false;
        level.AddGround();
        level.AddCamera();
        player = &level.AddPlayer(kPlayerStart);
        enemy = &level.AddObject("Enemy1");
        enemy->transform().SetPosition({0, 0, 3});
        // Turned half round about the vertical axis, so from z 3 it looks back along z at the
        // player at the origin.
        enemy->transform().SetEulerAngles({0, 180, 0});
        auto& capsule = enemy->AddComponent<engine::CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        enemy->AddComponent<Enemy1Sight>().Height = 1.4f;

        key = &level.AddBox("Key", "Untagged", {-6, 0.5f, 4}, {1, 1, 1}, true);
        clock = &level.AddBox("Clock", "Untagged", {8, 1, -2}, {1, 2, 1}, false);
        clock->AddComponent<engine::Animator>().controller = "device";
        engine::FlowVariables variables;
        // The manager takes the clock's state from this variable, so it has to exist before the
        // first frame; tests change it later to make the clock ring.
        variables.values["ClockInteracted"] = false;
        clock->AddComponent<engine::Flowchart>().SetVariables(variables);
        door = &level.AddObject("Door");
        door->transform().SetPosition({2, 0, 12});
        // These are the things the manager reveals. They begin hidden, so a test that finds one
        // active knows the manager switched it on.
        for (const char* name : {"KeypadCanvas", "KeyImage", "EnemyGreenLOS", "ArrowOnKey", "ArrowOnClock"}) {
            level.AddObject(name).SetActive(false);
        }
        for (int i = 1; i <= 5; ++i) {
            auto& object = level.AddObject("TutorialFlowchart" + std::to_string(i));
            // Stage 3 is held back by disabling its Flowchart component, while the other held
            // stages have their whole object switched off. That is why this one alone needs the
            // component.
            if (i == 3) object.AddComponent<engine::Flowchart>();
            flowchart[i] = &object;
        }
        // After the level's camera, so it takes the view while active.
        secondaryCam = &level.AddObject("SecondaryCam");
        secondaryCam->transform().SetPosition({0, 10, -10});
        secondaryCam->AddComponent<engine::Camera>();
        secondaryCam->SetActive(false);
        look = &level.AddObject("LookingObject");
        // The glide turns the point's direction as seen from the origin, so the start must not be
        // the origin itself. This one is also out of line with the targets.
        look->transform().SetPosition({1, 1, 1});

        // Wakes once its references are set, as a scene's objects do.
        auto& managerObject = level.AddObject("TutorialManager");
        managerObject.SetActive(false);
        auto& sound = managerObject.AddComponent<engine::AudioSource>();
        sound.SetClip("clock");
        // Off from the start, so the sound is heard only once the manager enables it for a ringing
        // clock.
        sound.SetEnabled(false);
        manager = &managerObject.AddComponent<TutoralManager>();
        // Field names paired with the objects they refer to. Clock fills three fields, as
        // flowchart, object and collider, and Key fills two, so switching one object affects each
        // field that shares it.
        const std::pair<const char*, const char*> refs[] = {
            {"ClockFlowchart", "@Clock"},
            {"TutorialFlowchart1", "@TutorialFlowchart1"},
            {"TutorialFlowchart2", "@TutorialFlowchart2"},
            {"TutorialFlowchart3", "@TutorialFlowchart3"},
            {"TutorialFlowchart4", "@TutorialFlowchart4"},
            {"TutorialFlowchart5", "@TutorialFlowchart5"},
            {"SecondaryCam", "@SecondaryCam"},
            {"Player", "@Player"},
            {"Enemy1", "@Enemy1"},
            {"KeyObject", "@Key"},
            {"ClockObject", "@Clock"},
            {"DoorObject", "@Door"},
            {"KeypadCanvas", "@KeypadCanvas"},
            {"EnemyGreenLOS", "@EnemyGreenLOS"},
            {"ArrowOnClock", "@ArrowOnClock"},
            {"ArrowOnKey", "@ArrowOnKey"},
            {"ClockColl", "@Clock"},
            {"KeyColl", "@Key"},
            {"LookingObject", "@LookingObject"},
            {"KeyImage", "@KeyImage"},
        };
        for (const auto& [field, value] : refs) level.SetField(*manager, field, value);
        // Activating the object wakes the manager, which must come after the loop above because
        // waking already uses the references.
        managerObject.SetActive(true);
        level.BuildNavMesh();
        // Lets the manager wake, start and update before a test looks at it.
        level.Frames(2);
    }
    // Clears the static flags again, including the key and exit flags that the constructor does
    // not touch, so they do not leak into the next test.
    ~Tutorial() {
        TutoralManager::CanEndLevel = false;
        TutoralManager::IsTellAbouEnemy = false;
        TutoralManager::IsKeyFound = false;
        TutoralManager::IsExitFound = false;
        Enemy1AI::IsDistraction1 = false;
    }

    bool Private(const char* field) const { return PlayerScene::GetField(*manager, field).get<bool>(); }
    engine::Collider& ClockColl() const { return *clock->GetComponent<engine::Collider>(); }
    engine::Collider& KeyColl() const { return *key->GetComponent<engine::Collider>(); }
    Enemy1Sight& Sight() const { return *enemy->GetComponent<Enemy1Sight>(); }
    // The result is dereferenced unchecked, so the name must exist in the scene. Hidden objects
    // are found as well, which the checks on inactive ones need.
    engine::GameObject& Find(const char* name) const { return *level.scene.Find(name); }
    glm::vec3 Look() const { return look->transform().position(); }
};

// The look point's glide toward a target over one frame: its direction from the origin turns
// by the fraction of the angle, its length changes linearly.
glm::vec3 Glide(glm::vec3 from, glm::vec3 to, float fraction) {
    // The turn runs about the axis at right angles to both directions. It needs two nonzero
    // vectors that do not lie on one line, as the cross product would otherwise be zero and could
    // not be normalized.
    const glm::vec3 axis = glm::normalize(glm::cross(from, to));
    const float angle = std::acos(glm::dot(glm::normalize(from), glm::normalize(to)));
    const glm::vec3 direction = glm::angleAxis(angle * fraction, axis) * glm::normalize(from);
    // Length is blended apart from direction. From (1, 0, 0) to (0, 0, 2) at fraction 0.5 the
    // direction turns 45 degrees and the length becomes 1.5, giving about (1.06, 0, 1.06), where a
    // straight blend would give (0.5, 0, 1).
    const float length = glm::length(from) + (glm::length(to) - glm::length(from)) * fraction;
    return direction * length;
}

TEST(TutoralManagerTest, WakingAndStartingCloseEverythingTheStoryHasNotReached) {
    Tutorial t;
    EXPECT_EQ(TutoralManager::DidGameRun, 1);
    EXPECT_FALSE(t.flowchart[2]->activeSelf());
    EXPECT_FALSE(t.flowchart[3]->GetComponent<engine::Flowchart>()->enabled());
    EXPECT_FALSE(t.flowchart[4]->activeSelf());
    EXPECT_FALSE(t.flowchart[5]->activeSelf());
    EXPECT_TRUE(t.flowchart[1]->activeSelf()) << "the greeting is the scene's to start";
    // E1Sight is not among the references the fixture sets, so the manager must have found the
    // component itself.
    EXPECT_EQ(t.manager->E1Sight, &t.Sight());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// Each operation opens its stage and leaves the others as they were; they accumulate in the
// order the story calls them.
TEST(TutoralManagerTest, OperationsOpenTheStagesOneByOne) {
    struct Case {
        const char* operation;
        bool keyColl, clockColl, sight, arrowKey, arrowClock, flowchart2, flowchart5;
    };
    // The rows run in order on one tutorial, so each lists the total state so far. ShowEnemy
    // changes none of these columns and repeats the row above. Flowchart 4 has no column because a
    // sighting opens it, not an operation.
    const Case cases[] = {
        {"", false, false, false, false, false, false, false},
        {"TravellingToDoor", false, false, false, false, false, true, false},
        {"ShowEnemy", false, false, false, false, false, true, false},
        {"ShowKey", true, false, true, true, false, true, false},
        {"ShowClock", true, true, true, true, true, true, false},
        {"TravellingToClock", true, true, true, true, true, true, true},
    };
    Tutorial t;
    // Switched off beforehand, so that finding it on at the end proves an operation enabled it.
    t.enemy->GetComponent<engine::CapsuleCollider>()->SetEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        if (*c.operation) {
            // Calls the operation by its text name, and the assert catches a name that is not
            // registered. The first row has an empty name and checks the state before any call.
            ASSERT_TRUE(engine::Registry::Get().CallOperation(t.manager->gameObject(),
                                                              std::string("TutoralManager.") + c.operation, ""));
        }
        t.level.Frames(1);
        EXPECT_EQ(t.KeyColl().enabled(), c.keyColl);
        EXPECT_EQ(t.ClockColl().enabled(), c.clockColl);
        EXPECT_EQ(t.Sight().enabled(), c.sight);
        EXPECT_EQ(t.Find("ArrowOnKey").activeSelf(), c.arrowKey);
        EXPECT_EQ(t.Find("ArrowOnClock").activeSelf(), c.arrowClock);
        EXPECT_EQ(t.flowchart[2]->activeSelf(), c.flowchart2);
        EXPECT_EQ(t.flowchart[5]->activeSelf(), c.flowchart5);
    }
    EXPECT_FALSE(t.flowchart[3]->GetComponent<engine::Flowchart>()->enabled());
    EXPECT_TRUE(t.enemy->GetComponent<engine::CapsuleCollider>()->enabled()) << "the guard's capsule is back on";
}

TEST(TutoralManagerTest, ASightingTellsAboutGuardsOnlyBeforeTheExitIsAllowed) {
    Tutorial t;
    // The guard faces the player all this time with its sight component off, so nothing may be
    // reported.
    t.level.Frames(10);
    EXPECT_FALSE(TutoralManager::IsTellAbouEnemy) << "the guard does not look before the key is shown";
    EXPECT_FALSE(t.flowchart[4]->activeSelf());

    // Showing the key also enables the guard's sight, and the player is already in view, so a few
    // frames are enough for the sighting.
    t.manager->ShowKey();
    t.level.Frames(3);
    EXPECT_TRUE(TutoralManager::IsTellAbouEnemy);
    EXPECT_TRUE(t.flowchart[4]->activeSelf());
    EXPECT_TRUE(t.level.requested.empty()) << "a sighting never loses the tutorial";

    // Once the clock is shown, sightings are ignored for good, past the showing's end.
    t.manager->ShowClock();
    t.level.Frames(1);
    // The flag and the flowchart are put back by hand while the guard still sees the player. If
    // either comes back on, it was a new sighting that did it.
    TutoralManager::IsTellAbouEnemy = false;
    t.flowchart[4]->SetActive(false);
    // Longer than the three seconds of a showing, so the checks below also cover the time after
    // IsShowClock has dropped. CanEndLevel stays set past that point.
    t.level.Seconds(4);
    EXPECT_FALSE(t.Private("IsShowClock"));
    EXPECT_TRUE(TutoralManager::CanEndLevel);
    EXPECT_FALSE(TutoralManager::IsTellAbouEnemy);
    EXPECT_FALSE(t.flowchart[4]->activeSelf());
}

TEST(TutoralManagerTest, OverlappingShowingsShareOneCloseAfterThreeSecondsOfGameTime) {
    using Operation = void (TutoralManager::*)();
    struct Case {
        const char* name;
        Operation first, second;
        float secondAfter;  // seconds into the first showing
        std::vector<const char*> flags;
        bool paused;
    };
    const Case cases[] = {
        {"guard and key in one frame",
         &TutoralManager::ShowEnemy,
         &TutoralManager::ShowKey,
         0,
         {"IsShowEnemy", "IsShowKey"},
         false},
        {"clock a second into the door",
         &TutoralManager::ShowDoor,
         &TutoralManager::ShowClock,
         1,
         {"IsShowDoor", "IsShowClock"},
         false},
        {"door asked while paused", &TutoralManager::ShowDoor, nullptr, 0, {"IsShowDoor"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tutorial for each case, so flags and a wait already under way do not carry over.
        Tutorial t;
        engine::Camera* levelCamera = t.level.camera;
        // The log count runs on across cases, so the count before is kept and the difference
        // taken. The message stands for one close, and a difference of 1 shows that two showings
        // did not close separately.
        const int closed = engine::Log::Count("LOLO");
        // Paused before the call, so the showing is asked for while time already stands.
        if (c.paused) engine::Time::SetTimeScale(0);
        (t.manager->*c.first)();
        if (c.second) {
            t.level.Seconds(c.secondAfter);
            (t.manager->*c.second)();
        }
        t.level.Frames(1);
        EXPECT_EQ(engine::Camera::main(), t.secondaryCam->GetComponent<engine::Camera>())
            << "the second camera has the view";
        if (c.paused) {
            const glm::vec3 still = t.Look();
            // Five seconds of frames would outlast the showing if it were timed by anything but
            // game time.
            t.level.Seconds(5);
            EXPECT_TRUE(t.secondaryCam->activeSelf());
            EXPECT_EQ(t.Look(), still) << "the look point stands still while paused";
            engine::Time::SetTimeScale(1);
        }
        // Brings the total since the first showing to about 2.7 seconds, just short of the close.
        // In the clock case that is 1 second before the second call and 1.7 after it.
        t.level.Seconds(2.7f - c.secondAfter);
        for (const char* flag : c.flags) EXPECT_TRUE(t.Private(flag)) << flag;
        EXPECT_TRUE(t.secondaryCam->activeSelf());
        // Now about 3.2 seconds from the first showing. If the second call had restarted the wait,
        // the clock case would stay open until about 4 seconds and fail here.
        t.level.Seconds(0.5f);
        for (const char* flag : c.flags) EXPECT_FALSE(t.Private(flag)) << flag;
        EXPECT_FALSE(t.secondaryCam->activeSelf());
        EXPECT_EQ(engine::Camera::main(), levelCamera) << "the view goes back to the level's camera";
        EXPECT_EQ(engine::Log::Count("LOLO") - closed, 1);
        // Back at 0, so the next showing starts its wait from the beginning.
        EXPECT_EQ(PlayerScene::GetField(*t.manager, "counter").get<int>(), 0);
    }
}

TEST(TutoralManagerTest, TheLookPointIsPulledTowardGuardDoorKeyClockInThatOrder) {
    Tutorial t;
    // One unusually long frame makes each pull large enough for the order to leave a measurable
    // difference. At half the way per second, 0.3 seconds gives a fraction of 0.15.
    const float frame = 0.3f;
    const float fraction = frame * 0.5f;
    glm::vec3 wanted = t.Look();
    // Called in another order than the one they are taken in.
    t.manager->ShowClock();
    t.manager->ShowKey();
    t.manager->ShowDoor();
    t.manager->ShowEnemy();
    t.level.engine->RunFrame(frame);
    for (const engine::GameObject* shown : {t.enemy, t.door, t.key, t.clock}) {
        // Each pull starts from the result of the one before, not from the original point, which
        // is why the order matters.
        wanted = Glide(wanted, shown->transform().position(), fraction);
    }
    EXPECT_NEAR(glm::distance(t.Look(), wanted), 0.0f, 1e-3f);
    // The same start the fixture gives the look point, written out because the real one has
    // already moved.
    glm::vec3 reversed{1, 1, 1};
    for (const engine::GameObject* shown : {t.clock, t.key, t.door, t.enemy}) {
        reversed = Glide(reversed, shown->transform().position(), fraction);
    }
    EXPECT_GT(glm::distance(t.Look(), reversed), 0.05f) << "the fixture tells the orders apart";
    const glm::vec3 forward = t.secondaryCam->transform().forward();
    const glm::vec3 toLook = glm::normalize(t.Look() - t.secondaryCam->transform().position());
    // A dot product above 0.999 between unit vectors means the two directions are less than about
    // 2.6 degrees apart.
    EXPECT_GT(glm::dot(forward, toLook), 0.999f) << "the second camera looks at the look point";
}

TEST(TutoralManagerTest, ClockKeyAndKeypadFollowTheirFlags) {
    struct Case {
        const char* name;
        bool clockInteracted, keyFound, exitFound;
        bool keyShown, iconShown, keypadShown;
        float timeScale;
    };
    // The key and the exit are separate conditions: the key alone swaps the object for its icon,
    // the exit alone does nothing, and both together open the keypad and stop time.
    const Case cases[] = {
        {"nothing yet", false, false, false, true, false, false, 1},
        {"clock ringing", true, false, false, true, false, false, 1},
        {"key held", false, true, false, false, true, false, 1},
        {"exit without the key", false, false, true, true, false, false, 1},
        {"key held at the exit", false, true, true, false, true, true, 0},
    };
    // One tutorial serves all the cases, so each row also checks that the effects of the row
    // before are undone, such as the key reappearing once its flag is false.
    Tutorial t;
    auto* sound = t.manager->GetComponent<engine::AudioSource>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the manager's own frame may stop time; starting each case at 1 keeps an earlier
        // stop from passing as this one's.
        engine::Time::SetTimeScale(1);
        t.clock->GetComponent<engine::Flowchart>()->SetBooleanVariable("ClockInteracted", c.clockInteracted);
        TutoralManager::IsKeyFound = c.keyFound;
        TutoralManager::IsExitFound = c.exitFound;
        t.level.Frames(1);
        EXPECT_EQ(Enemy1AI::IsDistraction1, c.clockInteracted);
        EXPECT_EQ(t.clock->GetComponent<engine::Animator>()->GetBool("CanAnimate"), c.clockInteracted);
        EXPECT_EQ(sound->enabled(), c.clockInteracted);
        EXPECT_EQ(t.key->activeSelf(), c.keyShown);
        EXPECT_EQ(t.Find("KeyImage").activeSelf(), c.iconShown);
        EXPECT_EQ(t.Find("KeypadCanvas").activeSelf(), c.keypadShown);
        EXPECT_EQ(engine::Time::timeScale(), c.timeScale);
    }
    // The keypad keeps time stopped: resuming from the pause page lasts one frame at most.
    engine::Time::SetTimeScale(1);
    t.level.Frames(1);
    // The key and exit flags are still set from the last row, so a single frame stops time again.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST(TutoralManagerTest, PuttingBackReturnsThePlayerToItsStartAndShowingSightStopsItWhereItStands) {
    Tutorial t;
    auto* agent = t.player->GetComponent<engine::NavMeshAgent>();
    agent->SetDestination({-10, 0, -10});
    t.level.Seconds(1);
    const glm::vec3 walked = t.player->transform().position();
    // Makes sure there was a real walk. The later limits of 1 and 0.1 units mean something only if
    // the player is well away from its start and moves fast enough to pass them.
    ASSERT_GT(glm::distance(walked, kPlayerStart), 2.0f);

    t.manager->ShowEnemyLOS();
    t.level.Seconds(1);
    EXPECT_TRUE(t.Find("EnemyGreenLOS").activeSelf());
    // Walking on for this second would have taken it well over 1 unit further, as the second
    // before covered more than 2.
    EXPECT_LT(glm::distance(t.player->transform().position(), walked), 1.0f) << "stopped where it stood";

    agent->SetDestination({-10, 0, -10});
    t.level.Seconds(0.5f);
    t.manager->ResetPlayerPos();
    // Runs on after the reset, so a walk that had survived would carry the player away from its
    // start again before the checks.
    t.level.Seconds(1);
    const glm::vec3 back = t.player->transform().position();
    // Compares x and z only, so a small difference in standing height does not count.
    EXPECT_LT(glm::distance(glm::vec2(back.x, back.z), glm::vec2(kPlayerStart.x, kPlayerStart.z)), 0.1f);
    EXPECT_FALSE(agent->hasPath()) << "its walk is over";
}

}  // namespace
