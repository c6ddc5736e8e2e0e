// Registration of TutoralManager and its shared flags.
#include "game/levels/TutoralManager.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(TutoralManager) {
    registry.Type<TutoralManager>("TutoralManager");
    registry.Static("TutoralManager.DidGameRun", &TutoralManager::DidGameRun);
    registry.Static("TutoralManager.IsKeyFound", &TutoralManager::IsKeyFound);
    registry.Static("TutoralManager.IsExitFound", &TutoralManager::IsExitFound);
    registry.Static("TutoralManager.CanEndLevel", &TutoralManager::CanEndLevel);
    registry.Static("TutoralManager.IsTellAbouEnemy", &TutoralManager::IsTellAbouEnemy);
}
