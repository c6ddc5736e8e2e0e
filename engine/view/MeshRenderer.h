// What an object looks like: a procedural shape, its size, colour and glow, or a named material
// of the scene that overrides them (SceneLook.h).
//
// Shapes, at size (1,1,1) in the object's local space, centred on its position:
//   box       1 x 1 x 1
//   sphere    1 across
//   capsule   1 across, 2 tall (a CapsuleCollider of radius 0.5, height 2)
//   cylinder  1 across, 2 tall
//   plane     1 x 1 in x and z, facing up
//   mesh      the object's MeshFilter, in local units (size still scales it)
// Colour alpha below 1 draws translucent: after everything opaque, both sides, no depth writes.
//
// Characters: a "capsule" with figure set, or on an object carrying an Animator (or the child
// of one), draws as a figure (body, head, a nose showing its facing) in its colour, moving in
// the pose the animator's controller gives its state (AnimatorController.h), at rest without
// one.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class MeshRenderer : public Behaviour {
public:
    static bool IsShape(std::string_view shape);

    std::string shape = "box";
    glm::vec3 size{1, 1, 1};
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1};
    std::string material;  // a name from the scene's settings.materials, or ""
    float emissive = 0;    // 0 lit only, 1 glows at full colour
    bool figure = false;   // a capsule draws as a character even without an Animator

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace engine
