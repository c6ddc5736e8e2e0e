// Level 2's halt points as a newcomer meets them. With the hint up, the view shows the doorway
// ahead, both ends of the watching guard's walk and the thief, all below the dialogue strip. A
// thief who taps Continue when the hint says, or up to 3 s later, crosses unseen: no guard's cone
// ever reaches her on the way.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Sight.h"
#include "game/guards/WaypointPatrol.h"
#include "game/player/CameraFollower.h"
#include "game/player/TapToMove.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr glm::vec2 kScreen{1280, 720};
constexpr float kFanHalfDegrees = 45;
constexpr float kThiefRadius = 0.5f;
constexpr float kFigureHeight = 1.8f;  // guards and thief alike
constexpr float kGuardRound = 20;      // seconds: longer than either watched guard's round

struct Eye {
    const engine::GameObject* guard = nullptr;
    float height = 0;
    float sightDist = 0;
};

class Level2Run {
public:
    engine::Engine engine;

    Level2Run() {
        engine::Input::SetScreenSize(kScreen);
        TapToMove::playerSelected = false;
        started = engine.StartScene("Level2");
        if (!started) return;
        Frames(1);
        thief = engine.scene()->Find("Player");
        for (auto* sight : engine.scene()->FindComponents<Enemy1Sight>())
            eyes.push_back({&sight->gameObject(), sight->Height, sight->SightDist});
        for (auto* sight : engine.scene()->FindComponents<Enemy2Sight>())
            eyes.push_back({&sight->gameObject(), sight->Height, sight->SightDist});
    }
    ~Level2Run() {
        TapToMove::playerSelected = false;
        engine::Input::Reset();
    }

    bool started = false;
    engine::GameObject* thief = nullptr;
    std::vector<Eye> eyes;
    float time = 0;

    void Frames(int count) {
        // Seen, the level is over: the lost scene would replace it after a beat.
        for (int i = 0; i < count && !Caught(); ++i) {
            engine.RunFrame(kFrame);
            time += kFrame;
        }
    }

    glm::vec3 Position(const char* name) { return engine.scene()->Find(name)->transform().position(); }
    glm::vec3 ThiefAt() const { return thief->transform().position(); }

    // A tap on the ground where the screen shows the point, the thief selected.
    void Walk(glm::vec3 to) {
        TapToMove::playerSelected = true;
        const glm::vec3 screen = engine::Camera::main()->WorldToScreenPoint(to);
        engine::Input::InjectPointer({screen.x, screen.y}, true);
        Frames(1);
        engine::Input::InjectPointer({screen.x, screen.y}, false);
        Frames(2);
    }

    engine::FlowDialogue* Dialogue() {
        auto boxes = engine.scene()->FindComponents<engine::FlowDialogue>();
        return boxes.empty() ? nullptr : boxes.front();
    }
    bool DialogueUp() {
        engine::FlowDialogue* box = Dialogue();
        return box && box->showing();
    }
    void Continue() {
        if (engine::FlowDialogue* box = Dialogue()) box->Continue();
        Frames(3);
    }

    bool Caught() { return engine.scenes().hasPendingLoad() || engine.scene()->name() != "Level2"; }

    // The guard whose sight sector, cut back by what blocks its eye, reaches any of the thief.
    const engine::GameObject* ConeOnThief() {
        engine::Physics::SyncTransforms();
        const glm::vec3 at = ThiefAt();
        for (const Eye& eye : eyes) {
            const glm::vec3 from = eye.guard->transform().position() + glm::vec3(0, eye.height, 0);
            glm::vec3 forward = eye.guard->transform().forward();
            forward.y = 0;
            const glm::vec3 to = glm::vec3(at.x, from.y, at.z);
            const glm::vec3 flat = to - from;
            const float distance = glm::length(flat);
            if (distance > eye.sightDist + kThiefRadius) continue;
            const float angle =
                glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(forward), flat / distance), -1.0f, 1.0f)));
            const float widen = distance > kThiefRadius ? glm::degrees(std::asin(kThiefRadius / distance)) : 90.0f;
            if (angle > kFanHalfDegrees + widen) continue;
            const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), flat)) * (kThiefRadius * 0.9f);
            for (glm::vec3 point : {to, to + side, to - side}) {
                engine::RaycastHit hit;
                if (!engine::Physics::Linecast(from, point, hit)) return eye.guard;
                if (hit.gameObject().CompareTag("Player")) return eye.guard;
            }
        }
        return nullptr;
    }

    template <class Done>
    bool RunUntil(Done done, float seconds) {
        for (float end = time + seconds; time < end && !Caught(); Frames(1)) {
            if (done()) return true;
        }
        return done();
    }
};

std::string Describe(glm::vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return text;
}

// What each halt point asks the player to watch for, and where the walk it stops goes on to.
struct Halt {
    const char* name;
    const char* guard;   // the guard the hint names
    glm::vec3 goal;      // tapped from the halt's side: her walk across
    const char* walkTo;  // an object she reaches at the end of it, active when she is there
    // The hint's moment: the guard has passed the doorway, walking away, seen from one frame to the next.
    bool (*passed)(glm::vec3 before, glm::vec3 now);
    std::vector<glm::vec3> watched;  // floor points the hint needs in view besides the guard's turns
    std::vector<glm::vec3> from;     // where the thief sets off for the halt, on its near side
    float soonest;                   // seconds into the level she can be there at the earliest
};

const Halt kHalts[] = {
    {"HaltPoint1",
     "Patrol1",
     {-2.2f, 0, 5.5f},
     nullptr,
     [](glm::vec3 before, glm::vec3 now) { return now.z < before.z && now.z <= -1.5f; },
     {{-8, 0, -1.5f}, {-8, 0, 1.5f}, {-4, 0, -1.5f}, {-4, 0, 1.5f}},
     {{-12.5f, 0, -5.5f}, {-12.5f, 0, 2}, {-13.3f, 0, 7.4f}, {-13.3f, 0, -7.4f}, {-10.6f, 0, 7.4f}},
     0},
    {"HaltPoint2",
     "VaultGuard",
     {11, 0, -6.1f},
     "KeypadCanvas",
     [](glm::vec3 before, glm::vec3 now) { return now.z > before.z && now.x < 11 && now.z >= 1.5f; },
     {{4, 0, -1.5f}, {4, 0, 1.5f}, {8, 0, -1.5f}, {8, 0, 1.5f}, {9.8f, 0, -6.6f}, {12.2f, 0, -6.6f}},
     {{-0.5f, 0, 6.2f}, {0.2f, 0, 0}, {-3.3f, 0, -7.4f}, {0.8f, 0, 7.4f}},
     // The first hall crossed and the key taken, the quickest player gets here after 9 s.
     9},
};

// Screen box of the dialogue strip as laid out now.
engine::UiRect Strip(Level2Run& run) {
    engine::UiRect strip{};
    for (const auto& e : engine::LayoutUi(*run.engine.scene(), kScreen)) {
        if (e.object->name == "DialoguePanel") strip = e.rect;
    }
    return strip;
}

struct Crossing {
    bool halted = false;                       // the halt point stopped her with its hint up
    bool hinted = false;                       // the guard did what the hint waits for
    bool arrived = false;                      // she got where she was going
    const engine::GameObject* cone = nullptr;  // the first guard whose cone reached her
    std::string where;
};

class CrossingRun : public Level2Run {
public:
    Crossing result;

    void Check() {
        if (result.cone) return;
        result.cone = ConeOnThief();
        if (result.cone)
            result.where = Describe(ThiefAt()) + " at " + std::to_string(time) + " s, the guard at " +
                           Describe(result.cone->transform().position()) + " facing " +
                           Describe(result.cone->transform().forward());
    }

    // Checking every frame that no cone reaches her.
    template <class Done>
    bool Watch(Done done, float seconds) {
        return RunUntil(
            [&] {
                Check();
                return done();
            },
            seconds);
    }

    bool At(glm::vec3 p) const { return glm::distance(glm::vec3(ThiefAt().x, 0, ThiefAt().z), p) < 0.7f; }

    // Walks to the halt, waits for the hint's moment, waits delay more, taps Continue and lets her go on.
    bool Cross(const Halt& halt, float delay) {
        result = {};
        Walk(halt.goal);
        if (!(result.halted = Watch([&] { return DialogueUp(); }, 15))) return false;
        engine::GameObject* guard = engine.scene()->Find(halt.guard);
        glm::vec3 last = guard->transform().position();
        result.hinted = Watch(
            [&] {
                const glm::vec3 now = guard->transform().position();
                const bool passed = halt.passed(last, now);
                last = now;
                return passed;
            },
            40);
        if (!result.hinted) return false;
        Watch([] { return false; }, delay);
        Continue();
        engine::GameObject* reached = halt.walkTo ? engine.scene()->Find(halt.walkTo) : nullptr;
        result.arrived = Watch([&] { return reached ? reached->activeInHierarchy() : At(halt.goal); }, 10);
        return result.arrived && !result.cone && !Caught();
    }

    // The first hall crossed as the hint says, the note read and the key taken.
    bool ToTheKeyRoom() {
        Walk({-12.5f, 0, 2.0f});
        if (!Watch([&] { return At({-12.5f, 0, 2.0f}); }, 5)) return false;
        if (!Cross(kHalts[0], 0)) return false;
        if (!Watch([&] { return DialogueUp(); }, 2)) return false;
        Continue();
        Walk({-0.5f, 0, 6.2f});
        engine::GameObject* key = engine.scene()->Find("Key");
        return Watch([&] { return !key->activeSelf(); }, 4) && !result.cone;
    }
};

// The points a player must see at a halt: what the hint names (the doorways), both ends of the
// guard's walk with the guard standing there, and the thief, foot to head.
std::vector<glm::vec3> Watched(Level2Run& run, const Halt& halt) {
    std::vector<glm::vec3> points = halt.watched;
    const auto* patrol = run.engine.scene()->Find(halt.guard)->GetComponent<WaypointPatrol>();
    if (!patrol) return points;
    for (const engine::Transform* turn : patrol->patrolPoint) {
        points.push_back(turn->position());
        points.push_back(turn->position() + glm::vec3(0, kFigureHeight, 0));
    }
    points.push_back(run.ThiefAt());
    points.push_back(run.ThiefAt() + glm::vec3(0, kFigureHeight, 0));
    return points;
}

// Wherever on its near side she comes from, the halt's view shows the whole crossing below the
// strip, the spot she stands on is out of every cone for a whole round of the guard's, and on
// Continue the view is the level's own again, zoomed as before.
TEST(Level2CrossingsTest, EachHaltShowsTheWholeCrossingBelowTheStripWhereverSheStops) {
    for (const Halt& halt : kHalts) {
        for (glm::vec3 from : halt.from) {
            SCOPED_TRACE(std::string(halt.name) + " from " + Describe(from));
            CrossingRun run;
            ASSERT_TRUE(run.started);
            engine::Camera* own = engine::Camera::main();
            const float fov = own->fov;
            run.Frames(int(halt.soonest / kFrame));
            ASSERT_TRUE(run.thief->GetComponent<engine::NavMeshAgent>()->Warp(from));
            // The view over her there, as a walk there would have left it.
            auto* follower = own->gameObject().parent()->GetComponent<CameraFollower>();
            ASSERT_NE(follower, nullptr);
            own->gameObject().parent()->transform().SetPosition(from + follower->Offset);
            run.Frames(2);
            run.Walk(halt.goal);
            ASSERT_TRUE(run.Watch([&] { return run.DialogueUp(); }, 15))
                << "the halt point stops her; she is at " << Describe(run.ThiefAt()) << " " << run.result.where;
            run.Frames(2);
            const engine::UiRect strip = Strip(run);
            ASSERT_GT(strip.h, 0) << "the hint is up";
            const engine::Camera& view = *engine::Camera::main();
            for (glm::vec3 point : Watched(run, halt)) {
                const glm::vec3 at = view.WorldToScreenPoint(point);
                EXPECT_GT(at.z, 0) << Describe(point) << " lies in front of the view";
                EXPECT_GE(at.x, 0) << Describe(point) << " on screen, left";
                EXPECT_LE(at.x, kScreen.x) << Describe(point) << " on screen, right";
                EXPECT_GT(at.y, strip.y + strip.h) << Describe(point) << " below the strip";
                EXPECT_LE(at.y, kScreen.y) << Describe(point) << " on screen, bottom";
            }
            run.Watch([] { return false; }, kGuardRound);
            EXPECT_EQ(run.result.cone, nullptr) << "a cone reaches her where she waits: " << run.result.where;
            EXPECT_FALSE(run.Caught());
            run.Continue();
            EXPECT_EQ(engine::Camera::main(), own) << "Continue hands the view back to the level's camera";
            EXPECT_FLOAT_EQ(own->fov, fov) << "the zoom has not changed";
        }
    }
}

// Going the moment the hint's condition shows, or as much as 3 s later, she gets across: to the
// note past the first hall, to the exit round the vault, and no cone ever reaches her.
TEST(Level2CrossingsTest, GoingUpToThreeSecondsAfterTheHintSaysIsSafe) {
    for (float delay : {0.0f, 1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE("Continue " + std::to_string(delay) + " s after the hint's moment");
        {
            CrossingRun run;
            ASSERT_TRUE(run.started);
            const bool crossed = run.Cross(kHalts[0], delay);
            EXPECT_TRUE(run.result.halted && run.result.hinted && run.result.arrived);
            EXPECT_TRUE(crossed) << "the first hall: " << run.result.where;
        }
        CrossingRun run;
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.ToTheKeyRoom()) << "the first hall, going at once: " << run.result.where;
        const bool crossed = run.Cross(kHalts[1], delay);
        EXPECT_TRUE(run.result.halted && run.result.hinted && run.result.arrived);
        EXPECT_TRUE(crossed) << "the vault: " << run.result.where;
    }
}

}  // namespace
