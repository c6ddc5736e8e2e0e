// Level 1's manager: mirrors the devices' flowchart variables into the guards' distraction
// flags, runs the devices' animations and sounds, shows the key, and opens the keypad once
// the key is held and the exit reached.
#pragma once

#include "game/levels/KeypadLevel.h"
#include "game/shell/LevelFlags.h"

namespace engine {
class AudioSource;
class Flowchart;
class GameObject;
}  // namespace engine

class Level1Manager : public KeypadLevel, public shell::Level1Flags {
    TIPTOE_REGISTERED(Level1Manager);

protected:
    void Start() override;
    void Update() override;

public:
    engine::Flowchart* ClockFlowchart = nullptr;
    engine::Flowchart* Sound1Flowchart = nullptr;
    engine::Flowchart* Sound2Flowchart = nullptr;
    engine::GameObject* Player = nullptr;  // no step reads it
    engine::GameObject* Enemy1 = nullptr;  // answers the clock and music system 1
    engine::GameObject* Enemy2 = nullptr;  // answers music system 2
    // KeyObject comes with KeypadLevel, here in the field order.
    engine::GameObject* ClockObject = nullptr;   // animates with "CanAnimate"
    engine::GameObject* MusicSystem1 = nullptr;  // animates with "CanAnimate"
    engine::GameObject* MusicSystem2 = nullptr;  // no step reads it
    // KeypadCanvas comes with KeypadLevel, here in the field order.
private:
    bool IsClockInteracted = false;
    bool IsSound1Interacted = false;
    bool IsSound2Interacted = false;
    // IsKeyFound, KeyImage and IsExitFound come with Level1Flags and KeypadLevel, here in the
    // field order.

private:
    void ReadDeviceVariables();
    void RunClock();
    void RunMusicSystem1();
    void RunMusicSystem2();
};
