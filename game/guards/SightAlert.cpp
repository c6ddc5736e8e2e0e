// SightAlert: marks the guard, flashes its cone on unscaled time and holds the frame for a beat.
#include "game/guards/SightAlert.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"

TIPTOE_REGISTER(SightAlert) {
    registry.Type<SightAlert>("SightAlert").Field("label", &SightAlert::label).Operation("Raise", &SightAlert::Raise);
}

namespace {

engine::GameObject* FindChild(engine::GameObject& object, std::string_view name) {
    for (auto* child : object.children()) {
        if (child->name == name) return child;
        if (auto* found = FindChild(*child, name)) return found;
    }
    return nullptr;
}

engine::MeshRenderer* ConeRenderer(engine::GameObject& object) {
    for (auto* child : object.children()) {
        if (child->GetComponent<engine::MeshFilter>()) return child->GetComponent<engine::MeshRenderer>();
        if (auto* found = ConeRenderer(*child)) return found;
    }
    return nullptr;
}

}  // namespace

// Only the first sighting counts: every ray that sees the thief reports again each frame.
void SightAlert::Raise() {
    if (m_raised) return;
    m_raised = true;
    lastLabel = label;
    if (m_marker) m_marker->SetActive(true);
    engine::Time::SetTimeScale(0);
    engine::SceneManager::HoldActivation(kBeatSeconds);
}

void SightAlert::Start() {
    m_marker = FindChild(gameObject(), "Alert");
    m_cone = ConeRenderer(gameObject());
    if (m_cone) m_coneColor = m_cone->color;
}

// The cone blinks white and back four times a second, on the clock that a held frame keeps.
void SightAlert::Update() {
    if (!m_raised || !m_cone) return;
    const bool bright = std::fmod(engine::Time::unscaledTime() * 8.0, 2.0) < 1.0;
    m_cone->color = bright ? kFlashColor : m_coneColor;
}
