// What a guard shows when it catches the thief: an "!" over its head, its cone flashing, and
// the frame held for a beat before the lost scene, which its detector has already asked for,
// takes over. The lost screen names the guard that saw her.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

class SightAlert : public engine::Behaviour {
public:
    // The guard's detector saw the thief and asked for the lost scene.
    void Raise();

protected:
    void Start() override;
    void Update() override;

public:
    std::string label;                    // how the lost screen names this guard
    static inline std::string lastLabel;  // the guard that saw the thief last, for the lost screen
    static constexpr float kBeatSeconds = 0.7f;
    // The cone's flash: white, which no cone wears at rest (the patrol guards' are yellow), so a
    // flash never reads as a cone's own colour.
    static constexpr glm::vec4 kFlashColor{1, 1, 1, 0.8f};

private:
    TIPTOE_REGISTERED(SightAlert);
    engine::GameObject* m_marker = nullptr;  // child "Alert", the "!"
    engine::MeshRenderer* m_cone = nullptr;  // the renderer of the child holding the cone's mesh
    glm::vec4 m_coneColor{0};
    bool m_raised = false;
};
