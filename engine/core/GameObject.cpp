// Object activity, parenting and components.
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
// Runs the life of scene objects: components are attached, woken, enabled and disabled, and the
// tree is reshaped. In a live scene SetActive and SetParent lead to RefreshActivity, as
// ActivateTree does, which compares the new activity with the cached one, runs callbacks only on a
// change and then descends into the children. Attach does the same waking for a component added to
// an object that is already active. Destroy merely queues the object with the engine.
uint64_t g_nextObjectId = 1;
}

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), m_scene(&scene), m_id(g_nextObjectId++) {
    // m_activeInHierarchy is still false here, so Attach stores the Transform as the first
    // component without waking it.
    m_transform = &static_cast<Transform&>(Attach(std::make_unique<Transform>()));
}

GameObject::~GameObject() = default;

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    component->m_gameObject = this;
    Component& added = *component;
    m_components.push_back(std::move(component));
    m_scene->TouchStructure();  // lists of components kept by subsystems look again
    // A component added to a live, active object wakes at once.
    if (m_activeInHierarchy && m_scene->live()) {
        // Set before the call, so an activity change made inside Awake cannot run Awake a second
        // time.
        added.m_awoken = true;
        Component::Invoke(added, Callback::Awake);
        auto* behaviour = added.AsBehaviour();
        if (behaviour && behaviour->enabled() && m_activeInHierarchy) Component::Invoke(added, Callback::OnEnable);
    }
    return added;
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    assert(type.create);
    return Attach(type.create());
}

void GameObject::SetActive(bool active) {
    if (active == m_activeSelf) return;
    m_activeSelf = active;
    // Until the scene is live only the object's own mark changes; ActivateTree works out the
    // activity later.
    if (!m_scene->live()) return;
    RefreshActivity(m_parent ? m_parent->activeInHierarchy() : true);
}

void GameObject::ActivateTree() { RefreshActivity(m_parent ? m_parent->activeInHierarchy() : true); }

void GameObject::RefreshActivity(bool parentActive) {
    // A child of an inactive parent gets false here but keeps its own m_activeSelf, so it comes
    // back when the parent does.
    bool now = parentActive && m_activeSelf && !m_destroyed;
    if (now != m_activeInHierarchy) {
        m_activeInHierarchy = now;
        if (now) {
            AwakeAndEnable();
        } else {
            DisableComponents();
            if (auto* engine = Engine::CurrentOrNull()) engine->routines().StopOwnedBy(m_id);
        }
    }
    // Children may have been created while this object was inactive: walk them all.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshActivity(m_activeInHierarchy);
}

void GameObject::AwakeAndEnable() {
    for (size_t i = 0; i < m_components.size() && m_activeInHierarchy; ++i) {
        Component& c = *m_components[i];
        if (!c.m_awoken) {
            c.m_awoken = true;
            Component::Invoke(c, Callback::Awake);
        }
        if (!m_activeInHierarchy) break;  // Awake may deactivate its own object
        auto* behaviour = c.AsBehaviour();
        if (behaviour && behaviour->enabled()) Component::Invoke(c, Callback::OnEnable);
    }
}

void GameObject::DisableComponents() {
    // The object is already marked inactive, so a component added by OnDisable is stored unwoken
    // and skipped by the m_awoken test. Indexes stay valid if that addition grows the vector.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component& c = *m_components[i];
        auto* behaviour = c.AsBehaviour();
        if (behaviour && behaviour->enabled() && c.m_awoken) Component::Invoke(c, Callback::OnDisable);
    }
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // A cycle would send path, IsDescendantOf and RefreshActivity round without end.
    assert(parent != this && (!parent || !parent->IsDescendantOf(*this)));
    // The world pose is read while the old parent is still linked; after the relink it would be
    // worked out from the new one.
    glm::vec3 position = m_transform->position();
    glm::quat rotation = m_transform->rotation();
    glm::vec3 scale = m_transform->lossyScale();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = parent;
    m_transform->m_parent = parent ? parent->m_transform : nullptr;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        m_transform->SetPosition(position);
        m_transform->SetRotation(rotation);
        glm::vec3 parentScale = parent ? parent->transform().lossyScale() : glm::vec3(1);
        // World scale 6 under a parent scale of -2 gives 6 / 2 * -1 = -3, and -2 * -3 is 6 again.
        // A zero parent scale divides by 1e-6 instead, and its sign of 0 makes the local scale 0.
        m_transform->SetLocalScale(scale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale));
    } else {
        m_transform->SetLocalPosition(m_transform->localPosition());  // the world pose moved
    }
    m_scene->TouchStructure();
    // A move between two active parents changes no activity, so no callbacks run.
    if (m_scene->live()) RefreshActivity(parent ? parent->activeInHierarchy() : true);
}

bool GameObject::IsDescendantOf(const GameObject& other) const {
    for (const GameObject* p = m_parent; p; p = p->m_parent) {
        if (p == &other) return true;
    }
    return false;
}

std::string GameObject::path() const { return m_parent ? m_parent->path() + "/" + name : name; }

void GameObject::DontDestroyOnLoad() { m_survives = true; }

// Sets the cached activity directly, so no OnDisable runs from here; m_destroyed then keeps
// RefreshActivity from making the object active again.
void GameObject::MarkDestroyed() {
    m_destroyed = true;
    // Out of play from here: leaving its parent must not disable it again, and its OnDestroy
    // cannot start routines that would outlive it.
    m_activeInHierarchy = false;
    for (auto* child : m_children) child->MarkDestroyed();
}

// The first match in hierarchy order wins, so a later object with the same name needs its full
// path.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine || !engine->scene()) return nullptr;
    for (GameObject* object : engine->scene()->HierarchyOrder()) {
        if (!object->activeInHierarchy()) continue;
        if (object->name == nameOrPath || object->path() == nameOrPath) return object;
    }
    return nullptr;
}

void Destroy(GameObject* object) {
    if (!object || object->destroyed()) return;
    if (auto* engine = Engine::CurrentOrNull()) engine->QueueDestroy(*object);
}

}  // namespace engine
