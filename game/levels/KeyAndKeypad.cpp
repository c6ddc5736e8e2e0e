// The key display, the keypad and the level's start, for every level manager.
#include "game/levels/KeyAndKeypad.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"

namespace levels {

// Stores the started level and sets time running, swaps the key for its icon, and shows the keypad
// with time stopped once both flags hold.
void StartLevel(int number) {
    engine::Prefs::SetInt("Level", number);
    engine::Time::SetTimeScale(1);
}

void ShowKey(bool keyFound, engine::GameObject* KeyImage, engine::GameObject* KeyObject) {
    engine::Require(KeyImage, "KeyImage").SetActive(keyFound);
    engine::Require(KeyObject, "KeyObject").SetActive(!keyFound);
}

void OpenKeypadWhenDone(bool keyFound, bool exitFound, engine::GameObject* KeypadCanvas) {
    auto& keypad = engine::Require(KeypadCanvas, "KeypadCanvas");
    if (keyFound && exitFound) {
        keypad.SetActive(true);
        engine::Time::SetTimeScale(0);
    } else {
        // Hiding the keypad leaves the time scale as it is; in these functions only StartLevel
        // sets it to 1.
        keypad.SetActive(false);
    }
}

} // namespace levels
