// Level 3: devices to guards and sirens, the end screen at the exit.
#include "game/levels/Level3Manager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/flow/Flowchart.h"
#include "game/guards/Enemy1Script.h"
#include "game/guards/Enemy2Script.h"
#include "game/guards/Enemy3Script.h"
#include "game/guards/Enemy4Script.h"
#include "game/levels/KeypadLevel.h"

namespace {

// Passes the field's name along with the pointer, so that Require can say which reference of the
// level is concerned.
void SetActive(engine::GameObject* object, const char* name, bool active) {
    engine::Require(object, name).SetActive(active);
}

// The guards' distraction flags are integers: 1 while the device is operated, 0 otherwise.
int32_t Flag(bool set) { return set ? 1 : 0; }

}  // namespace

// Update never calls this; it is reached through the operation registered at the end of the file.
void Level3Manager::GotoEndLevelScene() { engine::SceneManager::LoadSceneAsync("Level3WinScreen"); }

// The exit flag is shared, so it has to be cleared before the first Update; left set from an
// earlier run, it would bring up the end screen and stop time at once.
void Level3Manager::Start() {
    levels::StartLevel(3);
    SetActive(EndCanvas, "EndCanvas", false);
    IsExitFound = false;
}

// A siren lit in this frame is put out again below once the exit has been reached.
void Level3Manager::Update() {
    // Has to come first: the steps below use the four members it fills, and would otherwise act on
    // the previous frame's values.
    ReadDeviceVariables();

    Enemy1Script::IsDistraction1 = Flag(IsClockInteracted);
    // The clock's sound is the AudioSource on the guard Enemy1, not one on the clock. It is looked
    // up every frame, whether or not the clock is in use.
    auto& enemy1 = engine::Require(Enemy1, "Enemy1");
    engine::Require(enemy1.GetComponent<engine::AudioSource>(), "AudioSource").SetEnabled(IsClockInteracted);

    SetActive(SirenLight1, "SirenLight1", IsSound1Interacted);
    // Music system 1 is the one device that draws two guards: it sets the second flag of
    // Enemy1Script and the first of Enemy2Script. With only this device operated, Enemy1Script
    // holds 0 and 1, Enemy2Script 1, and the scripts of guards 3 and 4 hold 0.
    Enemy1Script::IsDistraction2 = Flag(IsSound1Interacted);
    Enemy2Script::IsDistraction1 = Flag(IsSound1Interacted);

    SetActive(SirenLight2, "SirenLight2", IsSound2Interacted);
    Enemy3Script::IsDistraction1 = Flag(IsSound2Interacted);

    SetActive(SirenLight3, "SirenLight3", IsSound3Interacted);
    if (IsSound3Interacted) engine::Log::Debug("Game Manager Calls");
    Enemy4Script::IsDistraction1 = Flag(IsSound3Interacted);

    // Stays last: the lines above set each siren from its device, so an earlier call would have
    // its dark sirens lit again in the same frame.
    EndWhenExitReached();
}

void Level3Manager::ReadDeviceVariables() {
    IsClockInteracted = engine::Require(ClockFlowchart, "ClockFlowchart").GetBooleanVariable("ClockInteracted");
    IsSound1Interacted = engine::Require(Sound1Flowchart, "Sound1Flowchart").GetBooleanVariable("Sound1Interacted");
    IsSound2Interacted = engine::Require(Sound2Flowchart, "Sound2Flowchart").GetBooleanVariable("Sound2Interacted");
    IsSound3Interacted = engine::Require(Sound3Flowchart, "Sound3Flowchart").GetBooleanVariable("Sound3Interacted");
}

void Level3Manager::EndWhenExitReached() {
    // Nothing here clears the flag, so each later Update repeats the steps below with the same
    // result.
    if (!IsExitFound) return;
    SetActive(EndCanvas, "EndCanvas", true);
    SetActive(SirenLight2, "SirenLight2", false);
    SetActive(SirenLight1, "SirenLight1", false);
    SetActive(SirenLight3, "SirenLight3", false);
    engine::Time::SetTimeScale(0);
}

// Optional applies to the field named just before it. The fields marked so, Player, ClockObject
// and the three music systems, are not read by the methods above; the others that point to objects
// go through Require.
TIPTOE_REGISTER(Level3Manager) {
    registry.Type<Level3Manager>("Level3Manager")
        .Field("EndCanvas", &Level3Manager::EndCanvas)
        .Field("ClockFlowchart", &Level3Manager::ClockFlowchart)
        .Field("Sound1Flowchart", &Level3Manager::Sound1Flowchart)
        .Field("Sound2Flowchart", &Level3Manager::Sound2Flowchart)
        .Field("Sound3Flowchart", &Level3Manager::Sound3Flowchart)
        .Field("Player", &Level3Manager::Player)
        .Optional()
        .Field("Enemy1", &Level3Manager::Enemy1)
        .Field("ClockObject", &Level3Manager::ClockObject)
        .Optional()
        .Field("MusicSystem1", &Level3Manager::MusicSystem1)
        .Optional()
        .Field("MusicSystem2", &Level3Manager::MusicSystem2)
        .Optional()
        .Field("MusicSystem3", &Level3Manager::MusicSystem3)
        .Optional()
        .Field("SirenLight1", &Level3Manager::SirenLight1)
        .Field("SirenLight2", &Level3Manager::SirenLight2)
        .Field("SirenLight3", &Level3Manager::SirenLight3)
        .Field("IsClockInteracted", &Level3Manager::IsClockInteracted)
        .Field("IsSound1Interacted", &Level3Manager::IsSound1Interacted)
        .Field("IsSound2Interacted", &Level3Manager::IsSound2Interacted)
        .Field("IsSound3Interacted", &Level3Manager::IsSound3Interacted)
        .Operation("GotoEndLevelScene", &Level3Manager::GotoEndLevelScene);
    registry.Static("Level3Manager.IsExitFound", &Level3Manager::IsExitFound);
}
