// Level 2: key display and keypad.
#include "game/levels/Level2Manager.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "game/shell/Progress.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

void Level2Manager::Start() {
    shell::StoreLevelStarted(2);  // "Level", and "Reached" when higher
    IsKeyFound = false;
    IsExitFound = false;
    engine::Time::SetTimeScale(1);
}

void Level2Manager::Update() {
    engine::Require(KeyImage, "KeyImage").SetActive(IsKeyFound);
    engine::Require(KeyObject, "KeyObject").SetActive(!IsKeyFound);
    auto& keypad = engine::Require(KeypadCanvas, "KeypadCanvas");
    if (IsKeyFound && IsExitFound) {
        keypad.SetActive(true);
        engine::Time::SetTimeScale(0);
    } else {
        keypad.SetActive(false);
    }
}

TIPTOE_REGISTER(Level2Manager) {
    registry.Type<Level2Manager>("Level2Manager")
        .Field("KeypadCanvas", &Level2Manager::KeypadCanvas)
        .Field("KeyObject", &Level2Manager::KeyObject)
        .Field("KeyImage", &Level2Manager::KeyImage);
    registry.Static("Level2Manager.IsKeyFound", &Level2Manager::IsKeyFound);
    registry.Static("Level2Manager.IsExitFound", &Level2Manager::IsExitFound);
}
