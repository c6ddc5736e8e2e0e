// What the levels won at the keypad share with each other and with the levels that end at
// the exit: storing the level as the player's progress when it starts, showing the key or its
// icon, and opening the keypad once the key is held and the exit reached. Each manager passes
// its own flags; the objects are its fields of the same names.
#pragma once

namespace engine {
class GameObject;
}

namespace levels {

// The level's number becomes the stored "Level", and game time runs.
void StartLevel(int number);
// The key icon shows once the key is held, in place of the key lying in the level.
void ShowKey(bool keyFound, engine::GameObject* KeyImage, engine::GameObject* KeyObject);
// With the key held and the exit reached the keypad shows and time stops, every frame;
// otherwise the keypad hides.
void OpenKeypadWhenDone(bool keyFound, bool exitFound, engine::GameObject* KeypadCanvas);

} // namespace levels
