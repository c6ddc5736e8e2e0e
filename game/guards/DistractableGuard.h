// What every distractable guard does: it holds its post until its class's flags send it to a
// device, walks there, repairs the device while its portrait's bar fills, clears the device's
// variable when its working time is over, and walks back once the flag falls. The guard classes
// own their flags and say where they send the guard (CurrentErrand); the points in which one
// class behaves otherwise are the settings of its GuardVariant; each class registers the
// fields it has, in its own order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Image.h"

namespace guards {
struct GuardVariant;
}

class DistractableGuard : public engine::Behaviour {
protected:
    // Where the class's flags send the guard in this frame; Keep: nowhere new, the last
    // destination stands.
    enum class Errand { Post, Distraction1, Distraction2, Distraction3, Keep };

    explicit DistractableGuard(const guards::GuardVariant& variant) : m_variant(variant) {}
    virtual Errand CurrentErrand() const = 0;
    // The first raised flag wins, in order; none raised: back to the post.
    static Errand ByPrecedence(bool first, bool second, bool third);
    // One integer flag: 0 back to the post, 1 out to the device, anything else keeps the guard
    // where it was heading.
    static Errand ByValue(int32_t flag);

    // Registers the family's fields in their order, but those the class leaves out; optional
    // ones are references a scene may leave unset because the class never reads them.
    template <class Guard>
    static void RegisterFields(engine::TypeBuilder<Guard>& type, std::initializer_list<std::string_view> leftOut,
                               std::initializer_list<std::string_view> optional);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::NavMeshAgent* Nav = nullptr;  // own object's agent, taken in Start
    engine::Animator* Anim = nullptr;     // own object's state machine, taken in Start

public:
    engine::Transform* Distraction1 = nullptr;  // the device each flag sends the guard to
    engine::Transform* Distraction2 = nullptr;
    engine::Transform* Distraction3 = nullptr;
    engine::Flowchart* ClockFlowchart = nullptr;   // holds "ClockInteracted"
    engine::Flowchart* Sound1Flowchart = nullptr;  // holds "Sound1Interacted"
    engine::Flowchart* Sound2Flowchart = nullptr;  // holds "Sound2Interacted"

private:
    bool ClockFixing = false;                 // raised by clock work, for scene data to see
    bool SoundFixing = false;                 // the scene format's; the guard leaves it as loaded
    engine::CapsuleCollider* coll = nullptr;  // own capsule, taken in Start; widens once walking

public:
    engine::Transform* StartPos = nullptr;      // the guard's post
    float ClockFactor = 0;                      // bar growth per second of clock work
    float MusicFactor = 0;                      // bar growth per second of music-system work
    engine::Image* EnemyImage = nullptr;        // the portrait, shown only while working
    engine::Image* EnemyBluePortion = nullptr;  // the work bar
    engine::Image* EnemyBlackImage = nullptr;
    float SoundWorkingTimer = 0;  // seconds of work on a music system
    float ClockWorkingTimer = 0;  // seconds of work on a clock

private:
    float WorkTimer = 0;  // work counted in the current phase
    int32_t counter = 0;  // work steps over the guard's life; the first one disables the agent
    const guards::GuardVariant& m_variant;

    void GoBackToPost();
    void WidenOnceWalking();
    engine::Transform& Device(Errand errand) const;
    // One physics step of work on a device; true once the phase has outlasted workingTime.
    // fixing, when given (ClockFixing for a clock), is raised once the bar has grown.
    bool WorkStep(float factor, float workingTime, bool* fixing);
    void EndClockWork();
    void FinishWork();
    void ShowPortrait(bool shown);
    engine::Routine ResetClock();
    engine::Routine ResetSound();
};

namespace guards {

// One flowchart variable the music reset clears: the field that holds the flowchart, and the
// variable's name.
struct MusicVariable {
    engine::Flowchart* DistractableGuard::*flowchart;
    const char* field;
    const char* variable;
};

// What the end of a clock work phase does besides setting WorkTimer to 0.
enum class ClockEnd {
    WalkAndClearLater,  // "CanAction" false, "CanWalk" true; "ClockInteracted" cleared 1 s later
    ClearAtOnce,        // "ClockInteracted" cleared in that step; the work pose stays until the flag falls
    ClearNowAndLater,   // cleared in that step, then "CanAction" false, "CanWalk" true, and cleared 1 s later
};

// The points in which one class of distractable guard differs from the others.
struct GuardVariant {
    float walkingRadius = 1.0f;  // the capsule's radius once the guard first walks
    bool haltsAtDevice = false;  // meeting a device lowers "CanWalk" before raising "CanAction"
    ClockEnd clockEnd = ClockEnd::WalkAndClearLater;
    const char* musicResetLine = nullptr;          // written to the debug log when the music reset runs
    std::span<const MusicVariable> musicResets{};  // cleared, in order, 1 s after music work ends
    // Which devices count as work. Meeting a music system always raises "CanAction"; meeting a
    // clock only for a guard that works on clocks.
    bool worksOnClock = true;
    bool worksOnMusic = true;
    const char* idleLine = nullptr;  // written to the debug log on every frame the flags send the guard nowhere

    // The music reset entries for the family's fields.
    static constexpr MusicVariable kSound1{&DistractableGuard::Sound1Flowchart, "Sound1Flowchart", "Sound1Interacted"};
    static constexpr MusicVariable kSound2{&DistractableGuard::Sound2Flowchart, "Sound2Flowchart", "Sound2Interacted"};
};

}  // namespace guards

template <class Guard>
void DistractableGuard::RegisterFields(engine::TypeBuilder<Guard>& type,
                                       std::initializer_list<std::string_view> leftOut,
                                       std::initializer_list<std::string_view> optional) {
    auto field = [&](std::string_view name, auto member) {
        for (std::string_view out : leftOut) {
            if (out == name) return;
        }
        type.Field(std::string(name), member);
        for (std::string_view maybe : optional) {
            if (maybe == name) type.Optional();
        }
    };
    field("Nav", &DistractableGuard::Nav);
    field("Anim", &DistractableGuard::Anim);
    field("Distraction1", &DistractableGuard::Distraction1);
    field("Distraction2", &DistractableGuard::Distraction2);
    field("Distraction3", &DistractableGuard::Distraction3);
    field("ClockFlowchart", &DistractableGuard::ClockFlowchart);
    field("Sound1Flowchart", &DistractableGuard::Sound1Flowchart);
    field("Sound2Flowchart", &DistractableGuard::Sound2Flowchart);
    field("ClockFixing", &DistractableGuard::ClockFixing);
    field("SoundFixing", &DistractableGuard::SoundFixing);
    field("coll", &DistractableGuard::coll);
    field("StartPos", &DistractableGuard::StartPos);
    field("ClockFactor", &DistractableGuard::ClockFactor);
    field("MusicFactor", &DistractableGuard::MusicFactor);
    field("EnemyImage", &DistractableGuard::EnemyImage);
    field("EnemyBluePortion", &DistractableGuard::EnemyBluePortion);
    field("EnemyBlackImage", &DistractableGuard::EnemyBlackImage);
    field("SoundWorkingTimer", &DistractableGuard::SoundWorkingTimer);
    field("ClockWorkingTimer", &DistractableGuard::ClockWorkingTimer);
    field("WorkTimer", &DistractableGuard::WorkTimer);
    field("counter", &DistractableGuard::counter);
}

// A distractable guard sent out by three flags of its own class (Owner), in order of
// precedence: one set for every guard of that class.
template <class Owner>
class ThreeFlagGuard : public DistractableGuard {
public:
    static inline bool IsDistraction1 = false;
    static inline bool IsDistraction2 = false;
    static inline bool IsDistraction3 = false;

protected:
    using DistractableGuard::DistractableGuard;
    Errand CurrentErrand() const override { return ByPrecedence(IsDistraction1, IsDistraction2, IsDistraction3); }
};

// A distractable guard with one device, sent out by one integer flag of its own class (Owner).
template <class Owner>
class OneFlagGuard : public DistractableGuard {
public:
    static inline int32_t IsDistraction1 = 0;

protected:
    using DistractableGuard::DistractableGuard;
    Errand CurrentErrand() const override { return ByValue(IsDistraction1); }
};
