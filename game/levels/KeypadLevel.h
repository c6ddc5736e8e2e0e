// What the level managers share: storing the level as the player's progress when it starts
// and, in the levels won at the keypad, showing the key or its icon and opening the keypad
// once the key is held and the exit reached. Each manager passes its own flags and registers
// the three objects in its own field order.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace levels {

// The level's number becomes the stored "Level", and game time runs.
void StartLevel(int number);

}  // namespace levels

class KeypadLevel : public engine::Behaviour {
protected:
    // The key icon shows once the key is held, in place of the key lying in the level.
    void ShowKey(bool keyFound);
    // With the key held and the exit reached the keypad shows and time stops, every frame;
    // otherwise the keypad hides.
    void OpenKeypadWhenDone(bool keyFound, bool exitFound);

public:
    engine::GameObject* KeyObject = nullptr;     // the key lying in the level
    engine::GameObject* KeypadCanvas = nullptr;  // the keypad screen
    engine::GameObject* KeyImage = nullptr;      // the key icon
};
