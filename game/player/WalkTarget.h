// The mark on the floor where the thief is walking to: a tap shows at once that it was taken
// and where she heads, even while the follow camera keeps her still on the screen. On the
// thief; the mark is an object of its own at the scene's root ("WalkTarget"), so it stays put
// while she walks, shown while her agent has somewhere left to go.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

class WalkTarget : public engine::Behaviour {
public:
    // The mark, once started.
    engine::GameObject* mark() const { return m_mark; }

protected:
    void Start() override;
    void Update() override;

public:
    float radius = 0.4f;
    float width = 0.12f;                    // of the band, inward from the radius
    glm::vec4 color{0.55f, 0.8f, 1, 0.9f};  // her own blue, paler

private:
    TIPTOE_REGISTERED(WalkTarget);
    engine::GameObject* m_mark = nullptr;
};
