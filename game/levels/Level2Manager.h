// Level 2's manager: shows the key and opens the keypad once the key is held and the exit
// reached. Its guards patrol on their own.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

class Level2Manager : public engine::Behaviour {
    TIPTOE_REGISTERED(Level2Manager);

protected:
    void Start() override;
    void Update() override;

public:
    engine::GameObject* KeypadCanvas = nullptr;
    engine::GameObject* KeyObject = nullptr;
    static inline bool IsKeyFound = false;
    engine::GameObject* KeyImage = nullptr;
    static inline bool IsExitFound = false;
};
