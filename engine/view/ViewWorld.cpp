// The view's lists and the scene's look.
#include "engine/view/ViewWorld.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/view/Camera.h"

namespace engine {

// Tracks what the current scene wants drawn, picks the camera to draw from and caches the scene's
// parsed look. Components add and remove themselves, so MainCamera reads a list of enabled cameras
// and walks the hierarchy just when several compete.
TIPTOE_SUBSYSTEM(ViewWorld, order::kView);

ViewWorld* ViewWorld::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Find<ViewWorld>() : nullptr;
}

Camera* ViewWorld::MainCamera() const {
    const Scene* scene = m_engine.scene();
    if (!scene) return nullptr;
    Camera* only = nullptr;
    int inScene = 0;
    for (Camera* camera : m_cameras) {
        if (&camera->gameObject().scene() != scene) continue;
        only = camera;
        ++inScene;
    }
    // A lone camera wins whether or not it is marked main; with none this returns null.
    if (inScene <= 1) return only;
    // Several: the choice follows hierarchy order, which enabling order need not.
    Camera* first = nullptr;
    Camera* lastMain = nullptr;
    for (const GameObject* object : scene->HierarchyOrder()) {
        for (Camera* camera : m_cameras) {
            if (&camera->gameObject() != object) continue;
            if (!first) first = camera;
            if (camera->isMain) lastMain = camera;
        }
    }
    return lastMain ? lastMain : first;
}

const SceneLook& ViewWorld::look(const Scene& scene) {
    // Parsing is repeated when the scene or its settings version differs from the cached one.
    if (m_lookScene != &scene || m_lookVersion != scene.settingsVersion()) {
        m_look = SceneLook::Parse(scene.settings());
        m_lookScene = &scene;
        m_lookVersion = scene.settingsVersion();
    }
    return m_look;
}

void ViewWorld::SceneStarted(Scene& scene) {
    // Forgetting the scene forces a fresh parse, even if its address and version happen to equal
    // the cached ones.
    m_lookScene = nullptr;
    look(scene);
}

}  // namespace engine
