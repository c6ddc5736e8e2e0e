// Level 3's manager: mirrors the clock's and the three music systems' flowchart variables into
// the single-device guards' flags every frame, sounds the clock guard's alarm, switches each
// music system's siren, and once the exit is reached shows the end screen, silences the sirens
// and stops time. The end screen's button loads the win scene.
#pragma once

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

namespace engine {
class Flowchart;
class GameObject;
}  // namespace engine

class Level3Manager : public engine::Behaviour, public shell::Level3Flags {
    TIPTOE_REGISTERED(Level3Manager);

public:
    // The end screen's button.
    void GotoEndLevelScene();

protected:
    void Start() override;
    void Update() override;

public:
    engine::GameObject* EndCanvas = nullptr;  // shown once the exit is reached
    engine::Flowchart* ClockFlowchart = nullptr;
    engine::Flowchart* Sound1Flowchart = nullptr;
    engine::Flowchart* Sound2Flowchart = nullptr;
    engine::Flowchart* Sound3Flowchart = nullptr;
    engine::GameObject* Player = nullptr;        // no step reads it
    engine::GameObject* Enemy1 = nullptr;        // the clock's guard; its audio source is the alarm
    engine::GameObject* ClockObject = nullptr;   // no step reads it
    engine::GameObject* MusicSystem1 = nullptr;  // no step reads these three
    engine::GameObject* MusicSystem2 = nullptr;
    engine::GameObject* MusicSystem3 = nullptr;
    engine::GameObject* SirenLight1 = nullptr;  // lit while its music system plays
    engine::GameObject* SirenLight2 = nullptr;
    engine::GameObject* SirenLight3 = nullptr;

private:
    bool IsClockInteracted = false;
    bool IsSound1Interacted = false;
    bool IsSound2Interacted = false;
    bool IsSound3Interacted = false;
    // IsExitFound comes with Level3Flags, here in the field order.

    void ReadDeviceVariables();
    void EndWhenExitReached();
};
