// InverseRTSCamera: pans against the finger, turns twice the twist, zooms by the pinch.
#include "game/player/InverseRTSCamera.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/view/Camera.h"
#include "game/player/ViewClamp.h"

namespace {

constexpr float kBottomFov = 50;
constexpr float kTopFov = 90;
constexpr float kPanPerScreen = 2;  // world units for a drag across the whole screen
constexpr float kTwistFactor = 2;
constexpr float kPinchFactor = 2;  // degrees per pixel and second of frame time

using Kind = engine::GestureEvent::Kind;

}  // namespace

InverseRTSCamera::~InverseRTSCamera() { RemoveHandlers(); }

void InverseRTSCamera::OnEnable() { AddHandlers(); }

void InverseRTSCamera::Update() { ClampMainCameraFov(kBottomFov, kTopFov); }

void InverseRTSCamera::OnDestroy() { RemoveHandlers(); }

// Once only: enabled again after a disable it is still listening, and a second set of
// handlers would move it twice as far.
void InverseRTSCamera::AddHandlers() {
    if (!m_handlers.empty()) return;
    const auto only = [this](Kind kind, void (InverseRTSCamera::*handler)(const engine::GestureEvent&)) {
        return engine::Gestures::Add(*this, [this, kind, handler](const engine::GestureEvent& gesture) {
            if (gesture.kind == kind) (this->*handler)(gesture);
        });
    };
    m_handlers = {only(Kind::Swipe, &InverseRTSCamera::OnSwipe), only(Kind::Drag, &InverseRTSCamera::OnDrag),
                  only(Kind::Twist, &InverseRTSCamera::OnTwist), only(Kind::Pinch, &InverseRTSCamera::OnPinch)};
}

void InverseRTSCamera::RemoveHandlers() {
    for (int id : m_handlers) engine::Gestures::Remove(id);
    m_handlers.clear();
}

void InverseRTSCamera::OnSwipe(const engine::GestureEvent& gesture) { Pan(gesture); }

void InverseRTSCamera::OnDrag(const engine::GestureEvent& gesture) { Pan(gesture); }

void InverseRTSCamera::OnTwist(const engine::GestureEvent& gesture) {
    transform().Rotate({0, 1, 0}, kTwistFactor * gesture.degrees, engine::Space::Self);
}

// Only from within the range: a view another component put outside it is left alone.
void InverseRTSCamera::OnPinch(const engine::GestureEvent& gesture) {
    engine::Camera& camera = engine::Require(engine::Camera::main(), "main camera");
    const float fov = camera.fov;
    if (fov < kBottomFov || fov > kTopFov) return;
    camera.fov = fov + kPinchFactor * gesture.pixels * engine::Time::deltaTime();
}

// Against the finger: dragging right moves the object to its own left, dragging up backward.
void InverseRTSCamera::Pan(const engine::GestureEvent& gesture) {
    const glm::vec2 screen = engine::Input::screenSize();
    transform().Translate({-kPanPerScreen * gesture.delta.x / screen.x, 0, 0}, engine::Space::Self);
    transform().Translate({0, 0, -kPanPerScreen * gesture.delta.y / screen.y}, engine::Space::Self);
}

TIPTOE_REGISTER(InverseRTSCamera) { registry.Type<InverseRTSCamera>("InverseRTSCamera"); }
