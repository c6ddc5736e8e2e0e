// Lookatcam: faces its camera every frame.
#include "game/player/Lookatcam.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/view/Camera.h"

// Aims afresh from the camera's current position on each update, so movement of either the object
// or the camera is followed.
void Lookatcam::Update() { transform().LookAt(engine::Require(MainCam, "MainCam").transform().position(), {0, 1, 0}); }

TIPTOE_REGISTER(Lookatcam) { registry.Type<Lookatcam>("Lookatcam").Field("MainCam", &Lookatcam::MainCam); }
