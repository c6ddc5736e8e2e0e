// Registration of Enemy2Script and its shared flags.
#include "game/guards/Enemy2Script.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(Enemy2Script) {
    registry.Type<Enemy2Script>("Enemy2Script");
    registry.Static("Enemy2Script.IsDistraction1", &Enemy2Script::IsDistraction1);
}
