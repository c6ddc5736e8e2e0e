// Scene objects: a name, a tag, a layer, an active mark, a parent and children, and the
// components they carry (the Transform first). Objects belong to a Scene, which owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Scene;
class Transform;
struct TypeInfo;

enum class Layer { Default, IgnoreRaycast };

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag = "Untagged";
    Layer layer = Layer::Default;
    // The scene file's "nav" key: "walkable" (ground), "obstacle" (walls, furniture) or "".
    std::string navRole;

    uint64_t id() const { return m_id; }
    bool CompareTag(std::string_view other) const { return tag == other; }

    bool activeSelf() const { return m_activeSelf; }
    // Active itself and every parent active; false once destroyed.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Runs Awake/OnEnable or OnDisable over the subtree whose activity changes.
    void SetActive(bool active);

    GameObject* parent() const { return m_parent; }
    const std::vector<GameObject*>& children() const { return m_children; }
    // Keeps the world pose by default; false keeps the local pose.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    bool IsDescendantOf(const GameObject& other) const;
    // "Parent/Child" path from the root.
    std::string path() const;

    Transform& transform() const { return *m_transform; }
    Scene& scene() const { return *m_scene; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T& AddComponent();
    Component& AddComponent(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Kept, with what hangs under it, when the scene is replaced by a load; its parent is not,
    // so an object that had one stands at the root of the next scene.
    bool survivesSceneLoads() const { return m_survives; }
    void DontDestroyOnLoad();

    bool destroyed() const { return m_destroyed; }

    // Engine side: the activity of the whole subtree starts (after a scene is built).
    void ActivateTree();
    void MarkDestroyed();
    void MoveToScene(Scene& scene) { m_scene = &scene; }

    // First object with this name or "Parent/Child" path in the current scene, or null.
    static GameObject* Find(std::string_view nameOrPath);

private:
    Component& Attach(std::unique_ptr<Component> component);
    void RefreshActivity(bool parentActive);
    void AwakeAndEnable();
    void DisableComponents();

    Scene* m_scene;
    uint64_t m_id;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;  // false until the scene starts the tree
    bool m_survives = false;
    bool m_destroyed = false;
    GameObject* m_parent = nullptr;
    std::vector<GameObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Transform* m_transform = nullptr;
};

// Removes the object and its children at the end of the frame.
void Destroy(GameObject* object);

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : m_components) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : m_children) {
        if (!includeInactive && !child->activeSelf()) continue;
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
T& GameObject::AddComponent() {
    return static_cast<T&>(Attach(std::make_unique<T>()));
}

}  // namespace engine
