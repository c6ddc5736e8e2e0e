// The tutorial's manager: keeps the key, the clock and the guard's sight off until the story
// reaches them, glides a second camera over to what the story shows, sends the guard to the
// clock while it rings, shows the key icon, and opens the keypad once the key is held and the
// exit reached after the story allowed it. A sighting never loses the tutorial: the guard's
// sight raises IsTellAbouEnemy and the manager starts the dialogue about guards.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "game/levels/KeypadLevel.h"
#include "game/shell/LevelFlags.h"

namespace engine {
class Collider;
class Flowchart;
class GameObject;
class Transform;
}  // namespace engine
class Enemy1Sight;

class TutoralManager : public KeypadLevel, public shell::TutoralFlags {
    TIPTOE_REGISTERED(TutoralManager);

public:
    // Camera showings: the second camera glides to the guard, the door, the key or the clock.
    void ShowEnemy();
    void ShowDoor();
    // The key can be taken and the guard starts to look.
    void ShowKey();
    // The clock can be operated and the exit ends the tutorial.
    void ShowClock();
    // The guard's sight shows, and the player stops where it stands.
    void ShowEnemyLOS();
    // The player goes back to where it stood when the tutorial started.
    void ResetPlayerPos();
    void TravellingToDoor();
    void TravellingToClock();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

public:
    Enemy1Sight* E1Sight = nullptr;  // taken from Enemy1 when the manager starts

private:
    int32_t counter = 0;  // showing flags counted each frame since the showing began; 0 when idle

public:
    // DidGameRun comes with TutoralFlags, here in the field order.
    engine::Flowchart* ClockFlowchart = nullptr;       // holds "ClockInteracted"
    engine::GameObject* TutorialFlowchart1 = nullptr;  // the greeting; no step touches it
    engine::GameObject* TutorialFlowchart2 = nullptr;  // started by TravellingToDoor
    engine::Flowchart* TutorialFlowchart3 = nullptr;   // off from waking until the story needs it
    engine::GameObject* TutorialFlowchart4 = nullptr;  // tells the player about the guard
    engine::GameObject* TutorialFlowchart5 = nullptr;  // started by TravellingToClock
    engine::GameObject* SecondaryCam = nullptr;        // active only during a showing
    engine::GameObject* ParticleOverEnemy = nullptr;   // no step touches it
    engine::GameObject* Player = nullptr;
    engine::GameObject* Enemy1 = nullptr;
    // KeyObject comes with KeypadLevel, here in the field order.
    engine::GameObject* ClockObject = nullptr;  // animates with "CanAnimate"
    engine::GameObject* DoorObject = nullptr;
    // KeypadCanvas comes with KeypadLevel, here in the field order.
    engine::GameObject* EnemyGreenLOS = nullptr;  // the visible display of the guard's sight
    engine::GameObject* ArrowOnClock = nullptr;
    engine::GameObject* ArrowOnKey = nullptr;
    engine::Collider* ClockColl = nullptr;       // lets the player operate the clock
    engine::Collider* KeyColl = nullptr;         // lets the player pick the key up
    engine::Transform* LookingObject = nullptr;  // what the second camera looks at

private:
    engine::Transform* PlayerPos = nullptr;  // the player's transform, taken when the manager starts
    bool IsClockInteracted = false;
    bool IsShowDoor = false;
    bool IsShowEnemy = false;
    bool IsShowKey = false;
    bool IsShowClock = false;
    // IsKeyFound, KeyImage, IsExitFound, CanEndLevel and IsTellAbouEnemy come with TutoralFlags
    // and KeypadLevel, here in the field order.

    glm::vec3 m_startPosition{0};  // where the player stood when the manager started

    void RunShowings();
    void PullLookingObject(const engine::GameObject* shown, const char* name);
    void RunClock();
    engine::Routine closecam();
};
