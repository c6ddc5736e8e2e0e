// Level 1: devices to guards, key display, keypad.
#include "game/levels/Level1Manager.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/flow/Flowchart.h"
#include "game/guards/Enemy1AI.h"
#include "game/guards/Enemy2AI.h"
#include "game/levels/KeypadLevel.h"

namespace {

// Carries the state of level 1's devices from their flowcharts to the guards, once per frame.
// Update first copies three flowchart booleans into the manager's own flags, and the Run methods
// then turn those into guard distraction flags, sounds and animations. The distraction flags are
// statics of the guard classes, so no guard object is needed to set them. The key and exit flags
// take a separate path, through ShowKey and OpenKeypadWhenDone of the KeypadLevel base.
void SetAnimate(engine::GameObject* device, const char* name, bool on) {
    engine::Require(engine::Require(device, name).GetComponent<engine::Animator>(), "Animator")
        .SetBool("CanAnimate", on);
}

// The name only labels the holder for Require; the AudioSource is looked up again on each call.
void SetSound(engine::GameObject* holder, const char* name, bool on) {
    engine::Require(engine::Require(holder, name).GetComponent<engine::AudioSource>(), "AudioSource").SetEnabled(on);
}

}  // namespace

void Level1Manager::Start() {
    levels::StartLevel(1);
    // These two are registered as statics and so outlive the manager object; without the reset, a
    // replay could start with the key already held.
    IsKeyFound = false;
    IsExitFound = false;
}

// The full memory collection every 30 frames has no counterpart here: nothing is collected.
void Level1Manager::Update() {
    // Has to run before the Run methods, or they would act on the previous frame's device state.
    ReadDeviceVariables();
    ShowKey(IsKeyFound);
    RunClock();
    RunMusicSystem1();
    RunMusicSystem2();
    OpenKeypadWhenDone(IsKeyFound, IsExitFound);
}

void Level1Manager::ReadDeviceVariables() {
    IsClockInteracted = engine::Require(ClockFlowchart, "ClockFlowchart").GetBooleanVariable("ClockInteracted");
    IsSound1Interacted = engine::Require(Sound1Flowchart, "Sound1Flowchart").GetBooleanVariable("Sound1Interacted");
    IsSound2Interacted = engine::Require(Sound2Flowchart, "Sound2Flowchart").GetBooleanVariable("Sound2Interacted");
}

// Both branches write everything on every frame, so a value set elsewhere for the flag, the sound
// or the animation lasts only until the next Update.
void Level1Manager::RunClock() {
    if (IsClockInteracted) {
        Enemy1AI::IsDistraction1 = true;
        SetSound(Enemy1, "Enemy1", true);
        SetAnimate(ClockObject, "ClockObject", true);
    } else {
        SetAnimate(ClockObject, "ClockObject", false);
        SetSound(Enemy1, "Enemy1", false);
        Enemy1AI::IsDistraction1 = false;
    }
}

// Music system 1 sounds from the manager's own object.
void Level1Manager::RunMusicSystem1() {
    // Independent of the clock: with both devices in use, IsDistraction1 and IsDistraction2 of
    // Enemy1AI are true together, and no order between them is settled here.
    if (IsSound1Interacted) {
        SetSound(&gameObject(), "AudioSource", true);
        Enemy1AI::IsDistraction2 = true;
        SetAnimate(MusicSystem1, "MusicSystem1", true);
    } else {
        SetAnimate(MusicSystem1, "MusicSystem1", false);
        SetSound(&gameObject(), "AudioSource", false);
        Enemy1AI::IsDistraction2 = false;
    }
}

void Level1Manager::RunMusicSystem2() {
    // This is Enemy2AI's own flag, separate from the Enemy1AI flag of the same name that the clock
    // drives. The sound comes from the Enemy2 object, and no animation is switched.
    Enemy2AI::IsDistraction1 = IsSound2Interacted;
    SetSound(Enemy2, "Enemy2", IsSound2Interacted);
}

TIPTOE_REGISTER(Level1Manager) {
    registry.Type<Level1Manager>("Level1Manager")
        .Field("ClockFlowchart", &Level1Manager::ClockFlowchart)
        .Field("Sound1Flowchart", &Level1Manager::Sound1Flowchart)
        .Field("Sound2Flowchart", &Level1Manager::Sound2Flowchart)
        .Field("Player", &Level1Manager::Player)
        .Field("Enemy1", &Level1Manager::Enemy1)
        .Field("Enemy2", &Level1Manager::Enemy2)
        .Field("KeyObject", &Level1Manager::KeyObject)
        .Field("ClockObject", &Level1Manager::ClockObject)
        .Field("MusicSystem1", &Level1Manager::MusicSystem1)
        .Field("MusicSystem2", &Level1Manager::MusicSystem2)
        .Field("KeypadCanvas", &Level1Manager::KeypadCanvas)
        .Field("IsClockInteracted", &Level1Manager::IsClockInteracted)
        .Field("IsSound1Interacted", &Level1Manager::IsSound1Interacted)
        .Field("IsSound2Interacted", &Level1Manager::IsSound2Interacted)
        .Field("KeyImage", &Level1Manager::KeyImage);
    // Registered under their full names rather than as fields, because they belong to the class
    // and not to one manager object.
    registry.Static("Level1Manager.IsKeyFound", &Level1Manager::IsKeyFound);
    registry.Static("Level1Manager.IsExitFound", &Level1Manager::IsExitFound);
}
