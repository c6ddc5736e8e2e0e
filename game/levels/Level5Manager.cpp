// Registration of Level5Manager and its shared flags.
#include "game/levels/Level5Manager.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(Level5Manager) {
    registry.Type<Level5Manager>("Level5Manager");
    registry.Static("Level5Manager.IsExitFound", &Level5Manager::IsExitFound);
    registry.Static("Level5Manager.IsShopInteracted", &Level5Manager::IsShopInteracted);
}
