// WalkTarget: a band at the agent's destination while it walks.
#include "game/player/WalkTarget.h"

#include <algorithm>

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"

// Start builds a flat ring as a separate scene object, and Update then shows, hides and moves it
// from the state of the agent on this component's own object. Radius, width and colour are read
// only in Start.
TIPTOE_REGISTER(WalkTarget) {
    registry.Type<WalkTarget>("WalkTarget")
        .Field("radius", &WalkTarget::radius)
        .Field("width", &WalkTarget::width)
        .Field("color", &WalkTarget::color);
}

namespace {
constexpr int kSegments = 32;
constexpr float kLift = 0.05f;  // the footprint's height, over the carpets
}  // namespace

void WalkTarget::Start() {
    m_mark = &gameObject().scene().CreateObject("WalkTarget");
    // The defaults give an inner radius of 0.4 - 0.12 = 0.28; a width beyond the radius is held at
    // 0, which fills the ring to its centre.
    m_mark->AddComponent<engine::MeshFilter>().SetBand(std::max(0.0f, radius - width), radius, kSegments);
    auto& renderer = m_mark->AddComponent<engine::MeshRenderer>();
    renderer.shape = "mesh";
    renderer.color = color;
    renderer.emissive = 0.7f;
    // Sets the new mark's visibility and place at once instead of leaving it at its creation state
    // until the next update.
    Update();
}

void WalkTarget::Update() {
    if (!m_mark) return;
    const auto& agent = engine::Require(GetComponent<engine::NavMeshAgent>(), "NavMeshAgent");
    const bool walking = agent.hasPath() && agent.remainingDistance() > agent.arriveDistance();
    m_mark->SetActive(walking);
    if (walking) m_mark->transform().SetPosition(agent.destination() + glm::vec3(0, kLift, 0));
}
