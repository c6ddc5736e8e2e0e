// The gesture camera: one-finger drags and swipes pan its object, a two-finger twist turns it,
// and a pinch widens or narrows the main camera's view, kept within 50 to 90 degrees.
// It listens from the time it is enabled until it is destroyed, so it still reacts while
// disabled; the follow camera takes over again whenever the player walks.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace engine {
struct GestureEvent;
}

class InverseRTSCamera : public engine::Behaviour {
public:
    ~InverseRTSCamera() override;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    TIPTOE_REGISTERED(InverseRTSCamera);
    std::vector<int> m_handlers;  // swipe, drag, twist, pinch; empty while not listening

    void AddHandlers();
    void RemoveHandlers();
    void OnSwipe(const engine::GestureEvent& gesture);
    void OnDrag(const engine::GestureEvent& gesture);
    void OnTwist(const engine::GestureEvent& gesture);
    void OnPinch(const engine::GestureEvent& gesture);
    void Pan(const engine::GestureEvent& gesture);
};
