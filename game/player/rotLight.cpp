// rotLight: the siren's spin, and its shared flag.
#include "game/player/rotLight.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

// Turns the object by an angle scaled to the frame time, 4 degrees for a 0.02 s frame; ShowSiren
// is registered here but does not affect the spin.
constexpr float kDegreesPerSecond = 200;

}  // namespace

void rotLight::Update() {
    transform().RotateAround(transform().position(), {0, 1, 0}, kDegreesPerSecond * engine::Time::deltaTime());
}

TIPTOE_REGISTER(rotLight) {
    registry.Type<rotLight>("rotLight");
    registry.Static("rotLight.ShowSiren", &rotLight::ShowSiren);
}
