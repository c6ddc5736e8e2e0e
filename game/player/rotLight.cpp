// Registration of rotLight and its shared flags.
#include "game/player/rotLight.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(rotLight) {
    registry.Type<rotLight>("rotLight");
    registry.Static("rotLight.ShowSiren", &rotLight::ShowSiren);
}
