// camerascript: the 30 to 80 degree clamp, every frame.
#include "game/player/camerascript.h"

#include "engine/core/Registry.h"
#include "game/player/ViewClamp.h"

namespace {

constexpr float kBottomFov = 30;
constexpr float kTopFov = 80;

}  // namespace

void camerascript::Update() { ClampMainCameraFov(kBottomFov, kTopFov); }

TIPTOE_REGISTER(camerascript) { registry.Type<camerascript>("camerascript"); }
