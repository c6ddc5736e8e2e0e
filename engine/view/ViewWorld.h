// What the current scene asks to be drawn, kept as it changes rather than searched for each
// frame: the cameras, lights and mesh renderers that are enabled on active objects (each joins
// in OnEnable and leaves in OnDisable, in that order), and the scene's look, read from its
// settings when the scene starts or its settings are replaced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/view/SceneLook.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;

class ViewWorld : public Subsystem {
public:
    explicit ViewWorld(Engine& engine) : m_engine(engine) {}

    // The current engine's view world, or null.
    static ViewWorld* Current();

    // In the order they were enabled; survivors of a scene load stay listed.
    const std::vector<MeshRenderer*>& renderers() const { return m_renderers; }
    const std::vector<Light*>& lights() const { return m_lights; }
    const std::vector<Camera*>& cameras() const { return m_cameras; }

    // See Camera::main().
    Camera* MainCamera() const;
    const SceneLook& look(const Scene& scene);

    void Add(MeshRenderer& renderer) { Join(m_renderers, &renderer); }
    void Remove(MeshRenderer& renderer) { std::erase(m_renderers, &renderer); }
    void Add(Light& light) { Join(m_lights, &light); }
    void Remove(Light& light) { std::erase(m_lights, &light); }
    void Add(Camera& camera) { Join(m_cameras, &camera); }
    void Remove(Camera& camera) { std::erase(m_cameras, &camera); }

    void SceneStarted(Scene& scene) override;

private:
    template <class T>
    static void Join(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }

    Engine& m_engine;
    std::vector<MeshRenderer*> m_renderers;
    std::vector<Light*> m_lights;
    std::vector<Camera*> m_cameras;
    SceneLook m_look;
    const Scene* m_lookScene = nullptr;
    uint64_t m_lookVersion = 0;
};

}  // namespace engine
