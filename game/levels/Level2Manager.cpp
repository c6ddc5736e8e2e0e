// Level 2: key display and keypad.
#include "game/levels/Level2Manager.h"

#include "engine/core/Registry.h"
#include "game/levels/KeypadLevel.h"

// Clears the shared flags, which are registered as statics rather than fields, so a replay does
// not begin with the key held or the exit reached.
void Level2Manager::Start() {
    levels::StartLevel(2);
    IsKeyFound = false;
    IsExitFound = false;
}

void Level2Manager::Update() {
    // Both calls take the current flags every frame, so a change shows at the next update.
    ShowKey(IsKeyFound);
    OpenKeypadWhenDone(IsKeyFound, IsExitFound);
}

TIPTOE_REGISTER(Level2Manager) {
    registry.Type<Level2Manager>("Level2Manager")
        .Field("KeypadCanvas", &Level2Manager::KeypadCanvas)
        .Field("KeyObject", &Level2Manager::KeyObject)
        .Field("KeyImage", &Level2Manager::KeyImage);
    registry.Static("Level2Manager.IsKeyFound", &Level2Manager::IsKeyFound);
    registry.Static("Level2Manager.IsExitFound", &Level2Manager::IsExitFound);
}
