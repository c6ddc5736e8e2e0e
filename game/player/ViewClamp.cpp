// The main camera's field-of-view clamp, shared by the gesture camera and camerascript.
#include "game/player/ViewClamp.h"

#include "engine/core/ConfigFault.h"
#include "engine/view/Camera.h"

void ClampMainCameraFov(float bottomDegrees, float topDegrees) {
    engine::Camera& camera = engine::Require(engine::Camera::main(), "main camera");
    if (camera.fov > topDegrees) camera.fov = topDegrees;
    if (camera.fov < bottomDegrees) camera.fov = bottomDegrees;
}
