// Button presses: capture on press, pressed look while held over, click on release over it.
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"

namespace engine {

TIPTOE_SUBSYSTEM(UiSystem, order::kUi);

UiSystem::UiSystem(Engine& engine) : m_engine(engine) {}

Button* UiSystem::FindButton(uint64_t objectId) const {
    Scene* scene = m_engine.scene();
    if (!scene || objectId == 0) return nullptr;
    for (auto& object : scene->objects()) {
        if (object->id() != objectId || object->destroyed()) continue;
        return object->GetComponent<Button>();
    }
    return nullptr;
}

void UiSystem::Capture(Button& button) {
    m_capturedId = button.gameObject().id();
    m_touchTaken = true;
}

void UiSystem::Release() {
    if (Button* button = FindButton(m_capturedId)) button->SetPressed(false);
    m_capturedId = 0;
}

void UiSystem::BeginFrame() {
    m_clickedId = 0;
    if (Scene* scene = m_engine.scene()) FollowPress(*scene);
    // The release frame still belongs to the touch: the world ignores it too.
    Input::SetPointerConsumedByUi(m_touchTaken);
    if (!Input::GetMouseButton(0)) {
        Release();
        m_touchTaken = false;
    }
}

void UiSystem::FollowPress(Scene& scene) {
    bool pressing = Input::GetMouseButtonDown(0);
    if (!pressing && m_capturedId == 0) return;
    Button* over = HitTestButton(scene, Input::mousePosition());
    if (pressing && over) Capture(*over);
    Button* captured = FindButton(m_capturedId);
    if (!captured) return;
    captured->SetPressed(over == captured && Input::GetMouseButton(0));
    if (Input::GetMouseButtonUp(0) && over == captured) m_clickedId = m_capturedId;
}

void UiSystem::AfterUpdate() {
    uint64_t clicked = m_clickedId;
    m_clickedId = 0;
    Button* button = FindButton(clicked);
    if (!button || !button->isActiveAndEnabled()) return;
    button->Click();
}

void UiSystem::SceneEnding(Scene&) {
    // The touch stays taken until released; its button leaves with the scene.
    Release();
    m_clickedId = 0;
}

bool UiSystem::PressButton(GameObject& object) {
    Button* button = object.GetComponent<Button>();
    if (!button || !button->isActiveAndEnabled()) return false;
    button->Click();
    return true;
}

}  // namespace engine
