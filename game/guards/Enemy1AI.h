// A distractable guard: holds its post until a level raises one of the class's flags, walks to
// that flag's device, repairs it while its portrait's bar fills, clears the device's variable
// 1 s after the work is done, and walks back once the flag falls.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class CapsuleCollider;
class Collider;
class Flowchart;
class Image;
class NavMeshAgent;
class Transform;
}

class Enemy1AI : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    TIPTOE_REGISTERED(Enemy1AI);
    engine::NavMeshAgent* Nav = nullptr;  // own object's agent, taken in Start
    engine::Animator* Anim = nullptr;     // own object's state machine, taken in Start

public:
    engine::Transform* Distraction1 = nullptr;  // the device each flag sends the guard to
    engine::Transform* Distraction2 = nullptr;
    engine::Transform* Distraction3 = nullptr;
    engine::Flowchart* ClockFlowchart = nullptr;   // holds "ClockInteracted"
    engine::Flowchart* Sound1Flowchart = nullptr;  // holds "Sound1Interacted"
    engine::Flowchart* Sound2Flowchart = nullptr;

private:
    bool ClockFixing = false;  // set by clock work; nothing reads it
    bool SoundFixing = false;  // never set
    engine::CapsuleCollider* coll = nullptr;  // own capsule, taken in Start; widens once walking

public:
    // Distraction requests, in order of precedence; one set for every guard of the class.
    static inline bool IsDistraction1 = false;
    static inline bool IsDistraction2 = false;
    static inline bool IsDistraction3 = false;
    engine::Transform* StartPos = nullptr;  // the guard's post
    float ClockFactor = 0;                  // bar growth per second of clock work
    float MusicFactor = 0;                  // bar growth per second of music-system work
    engine::Image* EnemyImage = nullptr;    // the portrait, shown only while working
    engine::Image* EnemyBluePortion = nullptr;  // the work bar
    engine::Image* EnemyBlackImage = nullptr;
    float SoundWorkingTimer = 0;  // seconds of work on a music system
    float ClockWorkingTimer = 0;  // seconds of work on a clock

private:
    float WorkTimer = 0;  // work counted in the current phase
    int32_t counter = 0;  // work steps over the guard's life; the first one disables the agent

    // One physics step of work on a device; true once the phase has outlasted workingTime.
    // fixing, when given (ClockFixing for a clock), is raised once the bar has grown.
    bool WorkStep(float factor, float workingTime, bool* fixing);
    void FinishWork();
    void ShowPortrait(bool shown);
    engine::Routine ResetClock();
    engine::Routine ResetSound();
};
