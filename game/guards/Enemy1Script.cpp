// Registration of Enemy1Script and its shared flags.
#include "game/guards/Enemy1Script.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(Enemy1Script) {
    registry.Type<Enemy1Script>("Enemy1Script");
    registry.Static("Enemy1Script.IsDistraction1", &Enemy1Script::IsDistraction1);
    registry.Static("Enemy1Script.IsDistraction2", &Enemy1Script::IsDistraction2);
    registry.Static("Enemy1Script.x", &Enemy1Script::x);
}
