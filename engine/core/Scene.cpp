// Scene object ownership and lookup.
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

// Holds the scene's objects in one owning list, m_objects, and derives the depth-first order from
// it on demand. Adding, releasing and removing objects bump m_structureVersion, and HierarchyOrder
// rebuilds its cached list when that number differs from the one it was built at. Find walks this
// order, so among objects of equal name the first in the tree wins, not the first created.
Scene::~Scene() {
    // Children point at parents: drop links first, then the objects.
    m_objects.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    // Taken before the move: the list may move its pointers about, but the object itself stays
    // put.
    GameObject& ref = *object;
    m_objects.push_back(std::move(object));
    TouchStructure();
    // The parent is set before ActivateTree, so the object wakes in its place in the tree.
    if (parent) ref.SetParent(parent, false);
    if (m_live) ref.ActivateTree();
    return ref;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->MoveToScene(*this);
    m_objects.push_back(std::move(object));
    TouchStructure();
}

// Hands ownership to the caller, or returns null if this scene does not own the object.
std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](auto& o) { return o.get() == &object; });
    if (it == m_objects.end()) return nullptr;
    auto owned = std::move(*it);
    m_objects.erase(it);
    TouchStructure();
    return owned;
}

void Scene::RemoveDestroyed() {
    // Survivors keep their order, and the destroyed objects stay alive behind them for the
    // unlinking below.
    auto gone = std::stable_partition(m_objects.begin(), m_objects.end(), [](auto& o) { return !o->destroyed(); });
    if (gone == m_objects.end()) return;
    // Unlink survivors from destroyed parents' lists before anything is freed.
    for (auto it = m_objects.begin(); it != gone; ++it) {
        GameObject* parent = (*it)->parent();
        if (parent && parent->destroyed()) (*it)->SetParent(nullptr);
    }
    for (auto it = gone; it != m_objects.end(); ++it) {
        GameObject* parent = (*it)->parent();
        if (parent && !parent->destroyed()) (*it)->SetParent(nullptr);
    }
    m_objects.erase(gone, m_objects.end());
    TouchStructure();
}

const std::vector<GameObject*>& Scene::HierarchyOrder() const {
    if (m_orderVersion == m_structureVersion) return m_order;
    m_order.clear();
    // Depth first, parents before children in their order, without recursion however deep.
    std::vector<GameObject*> stack;
    for (auto& o : m_objects) {
        if (o->parent()) continue;
        stack.push_back(o.get());
        while (!stack.empty()) {
            GameObject* next = stack.back();
            stack.pop_back();
            m_order.push_back(next);
            const auto& children = next->children();
            // Pushed in reverse because the stack pops the last first: children A, B go on as B, A
            // and come off as A, B.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        }
    }
    m_orderVersion = m_structureVersion;
    return m_order;
}

namespace {
// "A/B/C" matches an object C whose parent is B whose parent is A.
bool MatchesPath(const GameObject& object, std::string_view path) {
    const GameObject* current = &object;
    while (true) {
        auto slash = path.rfind('/');
        std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!current || current->name != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        current = current->parent();
    }
}
}  // namespace

GameObject* Scene::Find(std::string_view nameOrPath) const {
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (GameObject* object : HierarchyOrder()) {
        // Objects marked destroyed stay in the list until RemoveDestroyed runs.
        if (object->destroyed()) continue;
        if (isPath ? MatchesPath(*object, nameOrPath) : object->name == nameOrPath) return object;
    }
    return nullptr;
}

}  // namespace engine
