// Enemy1Script: clock work only; a music system it meets makes it stand and act, no more.
#include "game/guards/Enemy1Script.h"

#include "engine/core/Registry.h"

namespace {

const guards::GuardVariant kVariant{.walkingRadius = 3.5f,
                                    .haltsAtDevice = true,
                                    .clockEnd = guards::ClockEnd::ClearNowAndLater,
                                    .worksOnMusic = false};

}  // namespace

Enemy1Script::Enemy1Script() : OneFlagGuard(kVariant) {}

TIPTOE_REGISTER(Enemy1Script) {
    auto type = registry.Type<Enemy1Script>("Enemy1Script");
    // Music work never happens here, so its settings are the scene's to leave at 0.
    Enemy1Script::RegisterFields(
        type, {"Distraction2", "Distraction3", "Sound1Flowchart", "Sound2Flowchart", "ClockFixing", "SoundFixing"}, {});
    registry.Static("Enemy1Script.IsDistraction1", &Enemy1Script::IsDistraction1);
    registry.Static("Enemy1Script.IsDistraction2", &Enemy1Script::IsDistraction2);
    registry.Static("Enemy1Script.x", &Enemy1Script::x);
}
