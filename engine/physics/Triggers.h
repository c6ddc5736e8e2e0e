// Trigger bookkeeping: the overlaps of the last physics step by collider id, turned into enter,
// stay and exit callbacks for every behaviour of both objects. Ids, not pointers: either side
// may be gone by the next step.
#pragma once

#include <compare>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Collider;
class Scene;

struct TriggerPair {
    uint64_t first = 0;  // the lower id
    uint64_t second = 0;
    static TriggerPair Of(uint64_t a, uint64_t b) { return a < b ? TriggerPair{a, b} : TriggerPair{b, a}; }
    bool Has(uint64_t id) const { return first == id || second == id; }
    auto operator<=>(const TriggerPair&) const = default;
};

// A pair touching this step, with both colliders (first holds the lower id).
struct TriggerOverlap {
    TriggerPair pair;
    Collider* first = nullptr;
    Collider* second = nullptr;
    static TriggerOverlap Of(Collider& a, Collider& b);
};

class Triggers {
public:
    using ColliderMap = std::unordered_map<uint64_t, Collider*>;

    // This step's overlaps (any order, sorted here): exits for pairs that ended, then enter and
    // stay for new pairs and stay for lasting ones.
    // scene is the one the colliders live in: what of it hears which callback is kept between steps.
    void Step(std::vector<TriggerOverlap>& overlaps, const ColliderMap& colliders, const Scene* scene);
    // The collider leaves for good: the other side of each of its pairs hears the exit now.
    void Forget(Collider& gone, const ColliderMap& colliders, bool tellOthers);
    // A scene ends: every pair is dropped without callbacks.
    void Clear() { m_pairs.clear(); }

    bool Touching(uint64_t a, uint64_t b) const;

private:
    struct Event {
        TriggerPair pair;
        Callback callback;
        // This step's colliders; null for an exit, whose sides are looked up as either may be gone.
        Collider* first = nullptr;
        Collider* second = nullptr;
    };
    void Deliver(const Event& event, const ColliderMap& colliders, const Scene* scene);

    std::vector<TriggerPair> m_pairs;    // sorted, as of the last step
    std::vector<TriggerPair> m_leaving;  // reused by Forget
    std::vector<Event> m_events;
    std::vector<Event> m_arrivals;  // enters and stays, told after the exits
};

// Tells every behaviour of self's object (when it is active) about other. Given the scene, an
// object none of whose behaviours defines the callback is remembered as deaf to it until the
// scene's objects or components change, and skipped.
void TellObject(Collider& self, Callback callback, Collider& other, const Scene* scene = nullptr);

}  // namespace engine
