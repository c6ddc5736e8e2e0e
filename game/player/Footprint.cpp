// Footprint: a band whose outer edge is the thief's collider, built once.
#include "game/player/Footprint.h"

#include <algorithm>

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/view/MeshFilter.h"

// Builds the ring mesh once, in Start, from the parent's capsule, so later changes to the radius
// or width don't reshape it.
TIPTOE_REGISTER(Footprint) { registry.Type<Footprint>("Footprint").Field("width", &Footprint::width); }

namespace {
constexpr int kSegments = 48;
}

void Footprint::Start() {
    engine::GameObject& thief = engine::Require(gameObject().parent(), "thief");
    const auto& capsule = engine::Require(thief.GetComponent<engine::CapsuleCollider>(), "CapsuleCollider");
    m_radius = capsule.radius;
    // A width above the radius gives a full disc: radius 0.05 less width 0.08 is -0.03, clamped to
    // 0.
    engine::Require(GetComponent<engine::MeshFilter>(), "meshFilter")
        .SetBand(std::max(0.0f, m_radius - width), m_radius, kSegments);
}
