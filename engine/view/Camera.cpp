// Camera math and the choice of the active camera.
#include "engine/view/Camera.h"

#include <algorithm>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/view/ViewWorld.h"

namespace engine {

namespace {

// Builds view and projection matrices, converts between window pixels and the world, and finds the
// main camera. Cameras join the current ViewWorld when enabled and leave it when disabled or
// destroyed, and main() asks that same ViewWorld. The pixel conversions take the window size from
// Input and share this aspect ratio, which falls back to 16:9 when the height is not positive.
float Aspect(glm::vec2 screen) { return screen.y > 0 ? screen.x / screen.y : 16.0f / 9.0f; }

}  // namespace

glm::mat4 ViewFrom(glm::vec3 eye, glm::vec3 forward, glm::vec3 up) {
    // The world is x right, y up, z forward; eye space keeps x right and y up and looks down
    // -z, so the view mirrors (determinant -1) and front faces wind clockwise on screen.
    glm::vec3 f = glm::normalize(forward);
    glm::vec3 r = glm::cross(up, f);
    // When up is parallel to forward the cross product vanishes and normalizing it would give NaN.
    // Looking straight down with up (0,1,0), world z steps in and right becomes (1,0,0).
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat4 view(1);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = r[i];
        view[i][1] = u[i];
        view[i][2] = -f[i];
    }
    view[3][0] = -glm::dot(r, eye);
    view[3][1] = -glm::dot(u, eye);
    // Positive, unlike the two above, because the third row holds -f.
    view[3][2] = glm::dot(f, eye);
    return view;
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    return ViewFrom(t.position(), t.forward(), t.up());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    float nearPlane = std::max(near, 1e-4f);
    // Keeps the depth range from collapsing: near 0.1 with far 0.05 gives a far plane of 0.2.
    float farPlane = std::max(far, nearPlane * 2);
    float fovDegrees = std::clamp(fov, 1.0f, 179.0f);
    return glm::perspective(glm::radians(fovDegrees), aspect, nearPlane, farPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 windowPixels) const {
    glm::vec2 screen = Input::screenSize();
    // Window y runs down and ndc y up, hence the flip: (320,180) in a 1280x720 window becomes
    // (-0.5, 0.5).
    glm::vec2 ndc{windowPixels.x / screen.x * 2 - 1, 1 - windowPixels.y / screen.y * 2};
    // The same clamp as in projectionMatrix, so rays agree with the projected picture.
    float tanHalf = std::tan(glm::radians(std::clamp(fov, 1.0f, 179.0f)) / 2);
    const Transform& t = transform();
    glm::vec3 direction = t.forward() + t.right() * (ndc.x * tanHalf * Aspect(screen)) + t.up() * (ndc.y * tanHalf);
    return {t.position(), glm::normalize(direction)};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec2 screen = Input::screenSize();
    glm::vec4 clip = projectionMatrix(Aspect(screen)) * viewMatrix() * glm::vec4(world, 1);
    const Transform& t = transform();
    float depth = glm::dot(world - t.position(), t.forward());
    // Near the eye's own plane w approaches 0, so the screen centre is returned instead of
    // dividing. Points behind the camera still get a pixel position; their negative depth tells
    // them apart.
    if (std::abs(clip.w) < 1e-6f) return {screen / 2.0f, depth};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1) / 2 * screen.x, (1 - ndc.y) / 2 * screen.y, depth};
}

Camera* Camera::main() {
    ViewWorld* view = ViewWorld::Current();
    return view ? view->MainCamera() : nullptr;
}

void Camera::OnEnable() {
    if (auto* view = ViewWorld::Current()) view->Add(*this);
}

void Camera::OnDisable() {
    if (auto* view = ViewWorld::Current()) view->Remove(*this);
}

void Camera::OnDestroy() { OnDisable(); }

TIPTOE_REGISTER(Camera) {
    registry.Type<Camera>("Camera")
        .Field("fov", &Camera::fov)
        .Field("near", &Camera::near)
        .Field("far", &Camera::far)
        .Field("main", &Camera::isMain);
}

}  // namespace engine
