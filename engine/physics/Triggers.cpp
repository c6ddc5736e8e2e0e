// Enter, stay and exit from one physics step's overlaps to the next.
#include "engine/physics/Triggers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

Collider* Lookup(const Triggers::ColliderMap& colliders, uint64_t id) {
    auto it = colliders.find(id);
    return it == colliders.end() ? nullptr : it->second;
}

}  // namespace

void TellObject(Collider& self, Callback callback, Collider& other) {
    GameObject& object = self.gameObject();
    // By index: a callback may add components to the object.
    for (size_t i = 0; i < object.components().size(); ++i) {
        if (!object.activeInHierarchy() || object.destroyed()) return;
        auto* behaviour = object.components()[i]->AsBehaviour();
        if (!behaviour || behaviour->LeavesEmpty(callback)) continue;
        Component::Invoke(*behaviour, callback, &other);
    }
}

void Triggers::Step(std::vector<TriggerPair>& overlaps, const ColliderMap& colliders) {
    std::sort(overlaps.begin(), overlaps.end());
    overlaps.erase(std::unique(overlaps.begin(), overlaps.end()), overlaps.end());

    m_events.clear();
    for (const TriggerPair& old : m_pairs) {
        if (!std::binary_search(overlaps.begin(), overlaps.end(), old))
            m_events.push_back({old, Callback::OnTriggerExit});
    }
    for (const TriggerPair& now : overlaps) {
        if (!std::binary_search(m_pairs.begin(), m_pairs.end(), now))
            m_events.push_back({now, Callback::OnTriggerEnter});
        m_events.push_back({now, Callback::OnTriggerStay});
    }
    m_pairs.assign(overlaps.begin(), overlaps.end());

    // Callbacks may enable, disable or create colliders; they change the world, not this list.
    for (size_t i = 0; i < m_events.size(); ++i) Deliver(m_events[i], colliders);
}

void Triggers::Forget(Collider& gone, const ColliderMap& colliders, bool tellOthers) {
    uint64_t id = gone.physicsId();
    m_leaving.clear();
    auto kept = std::remove_if(m_pairs.begin(), m_pairs.end(), [&](const TriggerPair& p) {
        if (!p.Has(id)) return false;
        m_leaving.push_back(p);
        return true;
    });
    m_pairs.erase(kept, m_pairs.end());
    if (!tellOthers) return;
    for (const TriggerPair& pair : m_leaving) {
        Collider* other = Lookup(colliders, pair.first == id ? pair.second : pair.first);
        if (other) TellObject(*other, Callback::OnTriggerExit, gone);
    }
}

bool Triggers::Touching(uint64_t a, uint64_t b) const {
    return std::binary_search(m_pairs.begin(), m_pairs.end(), TriggerPair::Of(a, b));
}

void Triggers::Deliver(const Event& event, const ColliderMap& colliders) {
    Collider* first = Lookup(colliders, event.pair.first);
    Collider* second = Lookup(colliders, event.pair.second);
    if (!first || !second) return;
    TellObject(*first, event.callback, *second);
    // The first side's callbacks cannot free the second: destruction waits for the frame's end.
    TellObject(*second, event.callback, *first);
}

}  // namespace engine
