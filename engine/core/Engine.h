// The engine: the current scene, the frame loop in its fixed order, timed routines, and the
// subsystems of the other modules.
//   (1) input  (2) a requested scene replaces the current one  (3) Start for new components
//   (4) physics steps owed by scaled time: FixedUpdate, then triggers  (5) Update
//   (6) routines whose wait is over  (7) agents and animators  (8) render
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Subsystem.h"

namespace engine {

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineOptions& options() const { return m_options; }
    const std::string& assetDir() const { return m_assetDir; }
    SceneManager& scenes() { return m_scenes; }
    Scene* scene() const { return m_scene.get(); }
    RoutineScheduler& routines() { return m_routines; }

    // Starts a scene at once (before the first frame). False when it failed to load.
    bool StartScene(std::string_view name);
    // A scene built elsewhere (in memory, or from a file outside the build list).
    void StartScene(std::unique_ptr<Scene> scene);
    // An empty scene to build in code (tests, the stress arena).
    Scene& StartEmptyScene(std::string name = "Empty", int buildIndex = 0);

    void RunFrame(float frameTime);

    // Step (3) on its own: Start for components that have not started (tests use it).
    void StartNewComponents();

    template <class T>
    T* Find() const {
        for (auto& s : m_subsystems) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }

    // Destroy(object) lands at the end of the frame.
    void QueueDestroy(GameObject& object);

    // Told after each scene is swapped in and awake (the trace records it).
    using SceneListener = std::function<void(Scene&)>;
    void SetSceneListener(SceneListener listener) { m_sceneListener = std::move(listener); }

    // Set by the app: when true the main loop ends after this frame.
    void RequestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

private:
    void SwapInScene(std::unique_ptr<Scene> next);
    void LiftSurvivorsToTheRoot();
    void EndScene();
    void ApplyPendingLoad();
    void RunPhysicsSteps(int steps);
    void UpdateBehaviours();
    void RefreshFrameLists();
    void StartObject(GameObject& object);
    void RunEach(std::vector<Behaviour*>& list, Callback callback);
    void FlushDestroyed();
    template <class Fn>
    void ForEachSubsystem(Fn fn);

    EngineOptions m_options;
    std::string m_assetDir;
    SceneManager m_scenes;
    RoutineScheduler m_routines;
    std::unique_ptr<Scene> m_scene;
    std::vector<std::unique_ptr<Subsystem>> m_subsystems;
    std::vector<uint64_t> m_destroyQueue;  // ids: a queued object may be gone with its scene
    // The frame's lists, made again only when the scene's objects, parents or components
    // change: the hierarchy order then, the positions in it of objects with a behaviour not yet
    // started, and the behaviours in that order whose type defines FixedUpdate or Update.
    std::vector<GameObject*> m_order;
    std::vector<size_t> m_unstarted;
    std::vector<Behaviour*> m_fixedUpdates;
    std::vector<Behaviour*> m_updates;
    uint64_t m_sceneCount = 0;  // scenes swapped in; the lists know which one they were made for
    uint64_t m_listsScene = 0;
    uint64_t m_listsVersion = 0;
    bool m_quitRequested = false;
    SceneListener m_sceneListener;
};

// Quits the application at the end of the frame.
void Quit();

}  // namespace engine
