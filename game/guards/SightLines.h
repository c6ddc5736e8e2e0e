// The guard's seven sight rays drawn on the floor under them, each as far as it sees: what
// really catches the thief. A sliver of the cone through a doorway may be too thin to read; a
// ray that runs through it is drawn as a bright line all the same. Sits on a child of the guard
// (no turn of its own) at the cone's floor height; shows nothing while the detector is off.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class MeshFilter;
}  // namespace engine

class SightLines : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;

public:
    float width = 0.12f;  // across each line, world units

private:
    TIPTOE_REGISTERED(SightLines);
    engine::MeshFilter* m_mesh = nullptr;     // own object's holder
    engine::Behaviour* m_detector = nullptr;  // the guard's Enemy1Sight or Enemy2Sight
    const float* m_height = nullptr;          // its Height and SightDist
    const float* m_sightDist = nullptr;
    std::vector<glm::vec3> m_shown;  // the local vertices on display
};
