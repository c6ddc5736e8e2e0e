// Back key to the start menu.
#include "game/shell/goBack.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

// Polls the back key every frame and requests the start menu once for each press.
TIPTOE_REGISTER(goBack) { registry.Type<goBack>("goBack"); }

void goBack::Update() {
    if (engine::Input::GetKeyDown("back")) engine::SceneManager::LoadSceneAsync("StartMenu");
}
