// Level 2's manager: shows the key and opens the keypad once the key is held and the exit
// reached. Its guards patrol on their own.
#pragma once

#include "game/levels/KeypadLevel.h"
#include "game/shell/LevelFlags.h"

// Its fields, in order: KeypadCanvas, KeyObject, IsKeyFound, KeyImage, IsExitFound (from
// KeypadLevel and Level2Flags).
class Level2Manager : public KeypadLevel, public shell::Level2Flags {
    TIPTOE_REGISTERED(Level2Manager);

protected:
    void Start() override;
    void Update() override;
};
