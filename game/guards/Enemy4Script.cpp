// Registration of Enemy4Script and its shared flags.
#include "game/guards/Enemy4Script.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(Enemy4Script) {
    registry.Type<Enemy4Script>("Enemy4Script");
    registry.Static("Enemy4Script.IsDistraction1", &Enemy4Script::IsDistraction1);
}
