// Loading scenes hand over to the scene they name.
#include "game/shell/loadscreen.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

TIPTOE_REGISTER(loadscreen) {
    registry.Type<loadscreen>("loadscreen").Field("LoadLevelName", &loadscreen::LoadLevelName);
}

// The scene manager refuses, with a log line, any name outside the build list.
void loadscreen::Start() { engine::SceneManager::LoadSceneAsync(LoadLevelName); }
