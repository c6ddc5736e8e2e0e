// A loaded scene: its name and build index, its settings block, and the objects it owns in
// file order (parents before their children is not required; hierarchy order is depth first).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int buildIndex() const { return m_buildIndex; }
    // The file it came from, or "" for a scene built in memory.
    const std::string& file() const { return m_file; }
    void SetFile(std::string file) { m_file = std::move(file); }

    // ambient, background, fog, navmesh parameters, materials: read by the subsystems.
    const Json& settings() const { return m_settings; }
    void SetSettings(Json settings) {
        m_settings = std::move(settings);
        ++m_settingsVersion;
    }
    // Moves with every SetSettings, so what is read from the settings can be kept until then.
    uint64_t settingsVersion() const { return m_settingsVersion; }

    // A new object at the root (or under parent), active, not yet started.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
    // Roots and their subtrees, depth first, in file order (cached until the tree changes).
    const std::vector<GameObject*>& HierarchyOrder() const;

    // First object named so (or matching the "Parent/Child" path) in hierarchy order.
    GameObject* Find(std::string_view nameOrPath) const;

    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;

    // Engine side. A live scene is the one in play: objects created or activated in it wake at once.
    bool live() const { return m_live; }
    void SetLive(bool live) { m_live = live; }
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject& object);
    // Removes objects marked destroyed (their OnDestroy has run).
    void RemoveDestroyed();
    // Version bumps whenever objects are added or removed: iterators over it compare.
    uint64_t structureVersion() const { return m_structureVersion; }

private:
    std::string m_name;
    int m_buildIndex;
    std::string m_file;
    Json m_settings = Json::object();
    uint64_t m_settingsVersion = 0;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    uint64_t m_structureVersion = 0;
    bool m_live = false;
    mutable std::vector<GameObject*> m_order;
    mutable uint64_t m_orderVersion = ~uint64_t(0);

    friend class GameObject;
    void TouchStructure() { ++m_structureVersion; }
};

template <class T>
std::vector<T*> Scene::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (auto* object : HierarchyOrder()) {
        if (!includeInactive && !object->activeInHierarchy()) continue;
        for (auto* c : object->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

}  // namespace engine
