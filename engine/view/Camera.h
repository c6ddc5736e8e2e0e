// The eye the world is drawn from. Its math needs no window: the screen is
// Input::screenSize() (1280x720 headless), so the scenario runner taps objects through it.
//
// The active camera: among active, enabled cameras of the current scene with main set, the
// last in hierarchy order; with none marked main, the first active one. A showing camera placed
// after the level's own therefore takes the view while its object is active and hands it back
// when deactivated.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A view matrix for an eye looking along forward (world x right, y up, z forward).
glm::mat4 ViewFrom(glm::vec3 eye, glm::vec3 forward, glm::vec3 up);

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};  // unit length
};

class Camera : public Behaviour {
public:
    // Through a point of the window (pixels, origin top-left, y down), from the camera's position.
    Ray ScreenPointToRay(glm::vec2 windowPixels) const;
    // Window pixels (y down) and, in z, the distance in front of the camera (negative behind).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;

    // The active camera of the current scene, or null.
    static Camera* main();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

public:
    float fov = 60;  // vertical, degrees
    float near = 0.1f;
    float far = 200;
    bool isMain = true;  // the field "main"
};

}  // namespace engine
