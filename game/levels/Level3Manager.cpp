// Registration of Level3Manager and its shared flags.
#include "game/levels/Level3Manager.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(Level3Manager) {
    registry.Type<Level3Manager>("Level3Manager");
    registry.Static("Level3Manager.IsExitFound", &Level3Manager::IsExitFound);
}
