// The field-of-view clamp the camera components apply to the main camera every frame.
#pragma once

// Above the top the view drops to the top; then, below the bottom, it rises to the bottom.
// A configuration fault without a main camera.
void ClampMainCameraFov(float bottomDegrees, float topDegrees);
