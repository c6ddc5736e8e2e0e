// The tutorial: stages opened by the story's operations, camera showings, the clock, the key
// display and the keypad.
#include "game/levels/TutoralManager.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "game/guards/Enemy1AI.h"
#include "game/guards/Enemy1Sight.h"

namespace {

// How long a showing lasts. At half of the remaining way per second, 3 seconds bring the look
// point about 78 percent of the way to a target that stands still.
constexpr float kShowingSeconds = 3.0f;
constexpr float kGlidePerSecond = 0.5f;

// Both points as vectors from the world origin: the direction turns by the fraction t of the
// angle between them, the length changes linearly.
glm::vec3 SlerpFromOrigin(glm::vec3 from, glm::vec3 to, float t) {
    if (t <= 0) return from;  // paused: the point stands exactly still
    // Returns the target itself, free of the rounding that the trigonometry below would add.
    if (t >= 1) return to;
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    // A point at the origin has no direction and dividing by its length would fail, so the two
    // points are blended in a straight line instead.
    if (fromLength < 1e-6f || toLength < 1e-6f) return from + (to - from) * t;
    const glm::vec3 a = from / fromLength;
    const glm::vec3 b = to / toLength;
    // Rounding can push the dot product of two unit vectors slightly past 1, for which acos gives
    // no number.
    const float cosine = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float length = fromLength + (toLength - fromLength) * t;
    // For nearly equal directions the perpendicular part computed below is too short to normalize
    // reliably, so the directions are blended and rescaled.
    if (angle < 1e-4f) return glm::normalize(a + (b - a) * t) * length;
    // Opposite directions: any axis at right angles will do; turn through the one nearest up.
    glm::vec3 towards = b - a * cosine;
    // What is left of b after removing its share along a. It vanishes here only for opposite
    // directions, as nearly equal ones have already returned.
    if (glm::length(towards) < 1e-6f) {
        towards = glm::cross(a, glm::vec3(0, 1, 0));
        // When a itself points straight up or down, the first cross product is zero too; the x
        // axis is then certain to be at right angles to it.
        if (glm::length(towards) < 1e-6f) towards = glm::cross(a, glm::vec3(1, 0, 0));
    }
    towards = glm::normalize(towards);
    // Halfway from (2,0,0) to (0,0,4), the angle is 90 degrees, the turn 45 and the length 3,
    // which gives about (2.12, 0, 2.12); a straight line would give (1, 0, 2).
    const float turned = angle * t;
    return (a * std::cos(turned) + towards * std::sin(turned)) * length;
}

}  // namespace

// Only raises the flag. RunShowings acts on it in the next Update, and closecam lowers it again.
void TutoralManager::ShowEnemy() { IsShowEnemy = true; }

void TutoralManager::ShowDoor() { IsShowDoor = true; }

// Opens the key stage by switching on what Start switched off: the key's collider, its arrow and
// the guard's sight. It needs E1Sight, which Start looks up, so it must not run before Start.
void TutoralManager::ShowKey() {
    engine::Require(KeyColl, "KeyColl").SetEnabled(true);
    IsShowKey = true;
    engine::Require(E1Sight, "E1Sight").SetEnabled(true);
    engine::Require(ArrowOnKey, "ArrowOnKey").SetActive(true);
}

// Opens the clock stage in the same way, with collider and arrow. The flag also leads RunShowings
// to set CanEndLevel.
void TutoralManager::ShowClock() {
    IsShowClock = true;
    engine::Require(ClockColl, "ClockColl").SetEnabled(true);
    engine::Require(ArrowOnClock, "ArrowOnClock").SetActive(true);
}

// Heading for where it stands stops the player there.
void TutoralManager::ShowEnemyLOS() {
    engine::Require(EnemyGreenLOS, "EnemyGreenLOS").SetActive(true);
    auto& agent =
        engine::Require(engine::Require(Player, "Player").GetComponent<engine::NavMeshAgent>(), "NavMeshAgent");
    // PlayerPos is filled in by Start, so this operation depends on Start having run.
    agent.SetDestination(engine::Require(PlayerPos, "PlayerPos").position());
}

// PlayerPos follows the player, so going back to it would leave the player where it is. We
// keep where the player stood when the tutorial started and warp the agent there instead,
// which also ends its walk.
void TutoralManager::ResetPlayerPos() {
    auto& player = engine::Require(Player, "Player");
    auto& agent = engine::Require(player.GetComponent<engine::NavMeshAgent>(), "NavMeshAgent");
    // Warp reports whether it could place the agent; if it could not, the transform is moved
    // directly.
    if (!agent.Warp(m_startPosition)) player.transform().SetPosition(m_startPosition);
    // Needed after the fallback as well, or the agent could go on along its old path.
    agent.ResetPath();
}

void TutoralManager::TravellingToDoor() { engine::Require(TutorialFlowchart2, "TutorialFlowchart2").SetActive(true); }

// Closes one stage and opens the next. TutorialFlowchart3 is switched with SetEnabled, as in
// Awake, while the other flowcharts are switched with SetActive.
void TutoralManager::TravellingToClock() {
    engine::Require(TutorialFlowchart3, "TutorialFlowchart3").SetEnabled(false);
    engine::Require(TutorialFlowchart5, "TutorialFlowchart5").SetActive(true);
    auto& enemy = engine::Require(Enemy1, "Enemy1");
    engine::Require(enemy.GetComponent<engine::CapsuleCollider>(), "CapsuleCollider").SetEnabled(true);
}

// Closes the later stages before the story opens them one by one. IsTellAbouEnemy is shared, and
// if it stayed set from an earlier run, the first Update would activate TutorialFlowchart4 again.
void TutoralManager::Awake() {
    engine::Require(TutorialFlowchart2, "TutorialFlowchart2").SetActive(false);
    engine::Require(TutorialFlowchart3, "TutorialFlowchart3").SetEnabled(false);
    engine::Require(TutorialFlowchart4, "TutorialFlowchart4").SetActive(false);
    engine::Require(TutorialFlowchart5, "TutorialFlowchart5").SetActive(false);
    IsTellAbouEnemy = false;
}

void TutoralManager::Start() {
    DidGameRun = 1;
    engine::Require(KeyColl, "KeyColl").SetEnabled(false);
    engine::Require(ClockColl, "ClockColl").SetEnabled(false);
    engine::Require(ArrowOnKey, "ArrowOnKey").SetActive(false);
    engine::Require(ArrowOnClock, "ArrowOnClock").SetActive(false);
    // Replaces whatever the field held with the component found on the guard, then keeps it
    // disabled until ShowKey.
    E1Sight = engine::Require(Enemy1, "Enemy1").GetComponent<Enemy1Sight>();
    engine::Require(E1Sight, "E1Sight").SetEnabled(false);
    // Points at the live transform, whereas the next line copies the position as it is now.
    PlayerPos = &engine::Require(Player, "Player").transform();
    m_startPosition = PlayerPos->position();
    // The tutorial stores no progress; it only lets time run.
    engine::Time::SetTimeScale(1);
    IsKeyFound = false;
    IsExitFound = false;
}

void TutoralManager::Update() {
    // Read before RunClock, which passes this value on to the guard, the animation and the sound.
    IsClockInteracted = engine::Require(ClockFlowchart, "ClockFlowchart").GetBooleanVariable("ClockInteracted");
    if (IsTellAbouEnemy) engine::Require(TutorialFlowchart4, "TutorialFlowchart4").SetActive(true);
    RunShowings();
    // Qualified because this class has a ShowKey of its own without parameters, which hides the
    // one in KeypadLevel.
    KeypadLevel::ShowKey(IsKeyFound);
    RunClock();
    OpenKeypadWhenDone(IsKeyFound, IsExitFound);
}

// Showings that overlap share the first one's closecam; each set flag pulls the look point in
// turn, guard, door, key, clock.
void TutoralManager::RunShowings() {
    // The counter rises once per set flag and frame, and only a step that finds 0 starts the
    // timer. With guard and door set together, the guard's step starts it and the door's step
    // finds 1. A flag raised 2 seconds into a showing therefore gets only the last second.
    if (IsShowEnemy) {
        PullLookingObject(Enemy1, "Enemy1");
        if (counter++ == 0) StartRoutine(closecam());
    }
    if (IsShowDoor) {
        PullLookingObject(DoorObject, "DoorObject");
        if (counter++ == 0) StartRoutine(closecam());
    }
    if (IsShowKey) {
        PullLookingObject(KeyObject, "KeyObject");
        if (counter++ == 0) StartRoutine(closecam());
    }
    if (IsShowClock) {
        PullLookingObject(ClockObject, "ClockObject");
        // Counting first and comparing with 1 is the same test as in the three steps above.
        ++counter;
        // closecam leaves this set, so it outlasts the showing.
        CanEndLevel = true;
        if (counter == 1) StartRoutine(closecam());
    }
}

// Moves the look point part of the way to the shown object and turns the second camera to it. When
// several flags are set, each call starts from where the previous one left the point.
void TutoralManager::PullLookingObject(const engine::GameObject* shown, const char* name) {
    auto& camera = engine::Require(SecondaryCam, "SecondaryCam");
    camera.SetActive(true);
    auto& look = engine::Require(LookingObject, "LookingObject");
    // Keeps a very long frame from overshooting: 3 seconds would give 1.5, which is cut to 1 and
    // lands on the target. At time scale 0 the fraction is 0 and the point stays put.
    const float fraction = std::clamp(engine::Time::deltaTime() * kGlidePerSecond, 0.0f, 1.0f);
    look.SetPosition(SlerpFromOrigin(look.position(), engine::Require(shown, name).transform().position(), fraction));
    camera.transform().LookAt(look.position());
}

// Writes both states every frame, so guard, animation and sound follow the clock's variable back
// to idle too. The AudioSource is the one on this manager's own object, while the Animator is on
// the clock.
void TutoralManager::RunClock() {
    auto& clockAnimator =
        engine::Require(engine::Require(ClockObject, "ClockObject").GetComponent<engine::Animator>(), "Animator");
    auto& sound = engine::Require(GetComponent<engine::AudioSource>(), "AudioSource");
    if (IsClockInteracted) {
        Enemy1AI::IsDistraction1 = true;
        clockAnimator.SetBool("CanAnimate", true);
        sound.SetEnabled(true);
    } else {
        clockAnimator.SetBool("CanAnimate", false);
        Enemy1AI::IsDistraction1 = false;
        sound.SetEnabled(false);
    }
}

engine::Routine TutoralManager::closecam() {
    co_await engine::Wait(kShowingSeconds);
    // Counter and flags have to be reset together. A flag left set with the counter at 0 would
    // start another showing in the next Update.
    counter = 0;
    engine::Log::Debug("LOLO");
    IsShowDoor = false;
    IsShowEnemy = false;
    IsShowKey = false;
    IsShowClock = false;
    // With all four flags down, RunShowings no longer activates the camera, so it stays off until
    // the next showing.
    engine::Require(SecondaryCam, "SecondaryCam").SetActive(false);
}

// Optional applies to the field before it. E1Sight and PlayerPos are optional because Start fills
// them in, TutorialFlowchart1 and ParticleOverEnemy because no method above reads them.
TIPTOE_REGISTER(TutoralManager) {
    registry.Type<TutoralManager>("TutoralManager")
        .Field("E1Sight", &TutoralManager::E1Sight)
        .Optional()
        .Field("counter", &TutoralManager::counter)
        .Field("ClockFlowchart", &TutoralManager::ClockFlowchart)
        .Field("TutorialFlowchart1", &TutoralManager::TutorialFlowchart1)
        .Optional()
        .Field("TutorialFlowchart2", &TutoralManager::TutorialFlowchart2)
        .Field("TutorialFlowchart3", &TutoralManager::TutorialFlowchart3)
        .Field("TutorialFlowchart4", &TutoralManager::TutorialFlowchart4)
        .Field("TutorialFlowchart5", &TutoralManager::TutorialFlowchart5)
        .Field("SecondaryCam", &TutoralManager::SecondaryCam)
        .Field("ParticleOverEnemy", &TutoralManager::ParticleOverEnemy)
        .Optional()
        .Field("Player", &TutoralManager::Player)
        .Field("Enemy1", &TutoralManager::Enemy1)
        .Field("KeyObject", &TutoralManager::KeyObject)
        .Field("ClockObject", &TutoralManager::ClockObject)
        .Field("DoorObject", &TutoralManager::DoorObject)
        .Field("KeypadCanvas", &TutoralManager::KeypadCanvas)
        .Field("EnemyGreenLOS", &TutoralManager::EnemyGreenLOS)
        .Field("ArrowOnClock", &TutoralManager::ArrowOnClock)
        .Field("ArrowOnKey", &TutoralManager::ArrowOnKey)
        .Field("ClockColl", &TutoralManager::ClockColl)
        .Field("KeyColl", &TutoralManager::KeyColl)
        .Field("LookingObject", &TutoralManager::LookingObject)
        .Field("PlayerPos", &TutoralManager::PlayerPos)
        .Optional()
        .Field("IsClockInteracted", &TutoralManager::IsClockInteracted)
        .Field("IsShowDoor", &TutoralManager::IsShowDoor)
        .Field("IsShowEnemy", &TutoralManager::IsShowEnemy)
        .Field("IsShowKey", &TutoralManager::IsShowKey)
        .Field("IsShowClock", &TutoralManager::IsShowClock)
        .Field("KeyImage", &TutoralManager::KeyImage)
        .Operation("ShowEnemy", &TutoralManager::ShowEnemy)
        .Operation("ShowDoor", &TutoralManager::ShowDoor)
        .Operation("ShowKey", &TutoralManager::ShowKey)
        .Operation("ShowClock", &TutoralManager::ShowClock)
        .Operation("ShowEnemyLOS", &TutoralManager::ShowEnemyLOS)
        .Operation("ResetPlayerPos", &TutoralManager::ResetPlayerPos)
        .Operation("TravellingToDoor", &TutoralManager::TravellingToDoor)
        .Operation("TravellingToClock", &TutoralManager::TravellingToClock);
    // Shared by the class and not held per manager, so values survive a reload unless Awake or
    // Start sets them again.
    registry.Static("TutoralManager.DidGameRun", &TutoralManager::DidGameRun);
    registry.Static("TutoralManager.IsKeyFound", &TutoralManager::IsKeyFound);
    registry.Static("TutoralManager.IsExitFound", &TutoralManager::IsExitFound);
    registry.Static("TutoralManager.CanEndLevel", &TutoralManager::CanEndLevel);
    registry.Static("TutoralManager.IsTellAbouEnemy", &TutoralManager::IsTellAbouEnemy);
}
