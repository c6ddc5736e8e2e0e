// The level's start, the key display and the keypad, for every level manager.
#include "game/levels/KeypadLevel.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/shell/Progress.h"

namespace levels {

void StartLevel(int number) {
    shell::StoreLevelStarted(number);  // "Level", and "Reached" when higher
    engine::Time::SetTimeScale(1);
}

}  // namespace levels

void KeypadLevel::ShowKey(bool keyFound) {
    engine::Require(KeyImage, "KeyImage").SetActive(keyFound);
    engine::Require(KeyObject, "KeyObject").SetActive(!keyFound);
}

void KeypadLevel::OpenKeypadWhenDone(bool keyFound, bool exitFound) {
    auto& keypad = engine::Require(KeypadCanvas, "KeypadCanvas");
    if (keyFound && exitFound) {
        keypad.SetActive(true);
        engine::Time::SetTimeScale(0);
    } else {
        keypad.SetActive(false);
    }
}
