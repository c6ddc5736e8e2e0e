// Level 5's manager: the shop starts its dialogue, the dialogue can fly a second camera to the
// exit and reveal the end door, or take the player out of selection; the exit wins the game.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

namespace engine {
class GameObject;
}

// IsExitFound and IsShopInteracted come with Level5Flags.
class Level5Manager : public engine::Behaviour, public shell::Level5Flags {
    TIPTOE_REGISTERED(Level5Manager);

public:
    // Shows the end door and flies the second camera to the exit; calls during a flight only
    // count, and the flight ends 7 s after it began.
    void ShowEndPosition();
    // Ground taps no longer move the player until the player is tapped again.
    void UnSelectPlayer();
    void GotoEndLevelScene();

protected:
    void Start() override;
    void Update() override;

private:
    int32_t counter = 0;  // ShowEndPosition calls since the last flight ended; 0 when none runs

public:
    engine::GameObject* ShopFlowchart = nullptr;  // the shop's dialogue, started by activating it
    engine::GameObject* ShowCamObj = nullptr;     // what the second camera looks at; glides to ExitPosition
    engine::GameObject* SecondaryCam = nullptr;   // carries a Camera
    engine::GameObject* ExitPosition = nullptr;
    engine::GameObject* EndDoor = nullptr;
    engine::GameObject* Player = nullptr;  // carries TapToMove
    // IsExitFound and IsShopInteracted come with Level5Flags, here in the field order.

private:
    bool showdoor = false;  // the flight to the exit is running

    void StartShopDialogue();
    void FlyToExit();
    void EndWhenExitFound();
    engine::Routine closecam();
};
