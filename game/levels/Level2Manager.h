// Level 2's manager: shows the key and opens the keypad once the key is held and the exit
// reached. Its guards patrol on their own.
#pragma once

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

namespace engine {
class GameObject;
}

class Level2Manager : public engine::Behaviour, public shell::Level2Flags {
    TIPTOE_REGISTERED(Level2Manager);

protected:
    void Start() override;
    void Update() override;

public:
    engine::GameObject* KeypadCanvas = nullptr;
    engine::GameObject* KeyObject = nullptr;
    // IsKeyFound and IsExitFound come with Level2Flags, between these fields.
    engine::GameObject* KeyImage = nullptr;
};
