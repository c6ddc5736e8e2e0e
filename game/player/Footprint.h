// The ring on the floor under the thief: its outer edge is her collider's radius, and it lies
// at the cones' floor height, so a guard's ray can reach her only where the ring touches its
// cone or sight lines. Sits on a child of the thief; takes the radius from her capsule.
#pragma once

#include "engine/core/Component.h"

class Footprint : public engine::Behaviour {
protected:
    void Start() override;

public:
    float width = 0.08f;  // of the band, inward from the radius

    // The radius the ring was built for, 0 before it starts.
    float radius() const { return m_radius; }

private:
    TIPTOE_REGISTERED(Footprint);
    float m_radius = 0;
};
