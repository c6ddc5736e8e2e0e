// Back key to the first screen.
#include "game/shell/GOTOInit.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

// Polls the back key each frame and starts the load on the press, not while the key is held.
TIPTOE_REGISTER(GOTOInit) { registry.Type<GOTOInit>("GOTOInit"); }

void GOTOInit::Update() {
    if (engine::Input::GetKeyDown("back")) engine::SceneManager::LoadSceneAsync("InitialScreen");
}
