// Registration of Enemy3Script and its shared flags.
#include "game/guards/Enemy3Script.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(Enemy3Script) {
    registry.Type<Enemy3Script>("Enemy3Script");
    registry.Static("Enemy3Script.IsDistraction1", &Enemy3Script::IsDistraction1);
}
