// Registration of Level4Manager and its shared flags.
#include "game/levels/Level4Manager.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(Level4Manager) {
    registry.Type<Level4Manager>("Level4Manager");
    registry.Static("Level4Manager.IsExitFound", &Level4Manager::IsExitFound);
}
