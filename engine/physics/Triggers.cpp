// Enter, stay and exit from one physics step's overlaps to the next.
#include "engine/physics/Triggers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

Collider* Lookup(const Triggers::ColliderMap& colliders, uint64_t id) {
    auto it = colliders.find(id);
    return it == colliders.end() ? nullptr : it->second;
}

}  // namespace

// Walks the object's components and remembers in self, one bit per callback, when nobody listened.
// While the scene and its structure version stay the same, later calls return before the walk;
// with a null scene nothing is remembered.
void TellObject(Collider& self, Callback callback, Collider& other, const Scene* scene) {
    const auto bit = uint16_t(1u << static_cast<unsigned>(callback));
    if (scene && self.m_deafScene == scene && self.m_deafAsOf == scene->structureVersion() && (self.m_deafTo & bit)) {
        return;
    }
    GameObject& object = self.gameObject();
    bool heard = false;
    // By index: a callback may add components to the object.
    for (size_t i = 0; i < object.components().size(); ++i) {
        // Checked before each component, since the callback just run may have deactivated or
        // destroyed the object. Leaving here also records nothing about listeners.
        if (!object.activeInHierarchy() || object.destroyed()) return;
        auto* behaviour = object.components()[i]->AsBehaviour();
        if (!behaviour || behaviour->LeavesEmpty(callback)) continue;
        Component::Invoke(*behaviour, callback, &other);
        // Asked again after the call: a behaviour that by then reports the callback as empty does
        // not count as a listener.
        heard = heard || !behaviour->LeavesEmpty(callback);
    }
    if (heard || !scene) return;
    // Bits learnt under another scene or structure version no longer hold, so they are cleared
    // before the new one is set.
    if (self.m_deafScene != scene || self.m_deafAsOf != scene->structureVersion()) {
        self.m_deafScene = scene;
        self.m_deafAsOf = scene->structureVersion();
        self.m_deafTo = 0;
    }
    self.m_deafTo |= bit;
}

// The lower id goes first and the pointers swap with it, so ids 7 and 3 give the pair 3, 7
// whichever way round they come. Step needs this to drop duplicates.
TriggerOverlap TriggerOverlap::Of(Collider& a, Collider& b) {
    return a.physicsId() < b.physicsId() ? TriggerOverlap{TriggerPair{a.physicsId(), b.physicsId()}, &a, &b}
                                         : TriggerOverlap{TriggerPair{b.physicsId(), a.physicsId()}, &b, &a};
}

// With old pairs (1,2), (1,3) and new pairs (1,3), (2,4), the walk yields an exit for (1,2), a
// stay for (1,3), and an enter then a stay for (2,4).
void Triggers::Step(std::vector<TriggerOverlap>& overlaps, const ColliderMap& colliders, const Scene* scene) {
    auto byPair = [](const TriggerOverlap& a, const TriggerOverlap& b) { return a.pair < b.pair; };
    std::sort(overlaps.begin(), overlaps.end(), byPair);
    overlaps.erase(std::unique(overlaps.begin(), overlaps.end(),
                               [](const TriggerOverlap& a, const TriggerOverlap& b) { return a.pair == b.pair; }),
                   overlaps.end());

    // Both lists sorted: one walk finds what ended, began and lasted.
    m_events.clear();
    m_arrivals.clear();
    size_t old = 0;
    for (const TriggerOverlap& now : overlaps) {
        for (; old < m_pairs.size() && m_pairs[old] < now.pair; ++old)
            m_events.push_back({m_pairs[old], Callback::OnTriggerExit});
        const bool lasting = old < m_pairs.size() && m_pairs[old] == now.pair;
        if (lasting) ++old;
        else m_arrivals.push_back({now.pair, Callback::OnTriggerEnter, now.first, now.second});
        m_arrivals.push_back({now.pair, Callback::OnTriggerStay, now.first, now.second});
    }
    for (; old < m_pairs.size(); ++old) m_events.push_back({m_pairs[old], Callback::OnTriggerExit});
    // Arrivals are gathered apart so that every exit is delivered before the first enter or stay.
    m_events.insert(m_events.end(), m_arrivals.begin(), m_arrivals.end());
    // Stored before delivery, so a callback that asks Touching gets this step's answer.
    m_pairs.resize(overlaps.size());
    for (size_t i = 0; i < overlaps.size(); ++i) m_pairs[i] = overlaps[i].pair;

    // Callbacks may enable, disable or create colliders; they change the world, not this list.
    // None is freed before the frame's end, so this step's colliders stay valid meanwhile.
    for (size_t i = 0; i < m_events.size(); ++i) Deliver(m_events[i], colliders, scene);
}

void Triggers::Forget(Collider& gone, const ColliderMap& colliders, bool tellOthers) {
    uint64_t id = gone.physicsId();
    m_leaving.clear();
    // remove_if keeps the remaining pairs in order, which Step's walk and Touching's binary search
    // rely on.
    auto kept = std::remove_if(m_pairs.begin(), m_pairs.end(), [&](const TriggerPair& p) {
        if (!p.Has(id)) return false;
        m_leaving.push_back(p);
        return true;
    });
    m_pairs.erase(kept, m_pairs.end());
    if (!tellOthers) return;
    // The pairs have already left the list here, and only the other side hears the exit.
    for (const TriggerPair& pair : m_leaving) {
        Collider* other = Lookup(colliders, pair.first == id ? pair.second : pair.first);
        if (other) TellObject(*other, Callback::OnTriggerExit, gone);
    }
}

bool Triggers::Touching(uint64_t a, uint64_t b) const {
    return std::binary_search(m_pairs.begin(), m_pairs.end(), TriggerPair::Of(a, b));
}

void Triggers::Deliver(const Event& event, const ColliderMap& colliders, const Scene* scene) {
    // Exit events carry no pointers, so both sides are looked up by id; if either is no longer
    // known, neither is told.
    Collider* first = event.first ? event.first : Lookup(colliders, event.pair.first);
    Collider* second = event.second ? event.second : Lookup(colliders, event.pair.second);
    if (!first || !second) return;
    TellObject(*first, event.callback, *second, scene);
    // The first side's callbacks cannot free the second: destruction waits for the frame's end.
    TellObject(*second, event.callback, *first, scene);
}

}  // namespace engine
