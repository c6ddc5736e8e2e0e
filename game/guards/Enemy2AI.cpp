// Enemy2AI: halts at a device, clears a clock at once and music system 2 a second later.
#include "game/guards/Enemy2AI.h"

namespace {

constexpr guards::MusicVariable kMusicResets[] = {guards::GuardVariant::kSound2};
const guards::GuardVariant kVariant{
    .haltsAtDevice = true, .clockEnd = guards::ClockEnd::ClearAtOnce, .musicResets = kMusicResets};

}  // namespace

Enemy2AI::Enemy2AI() : ThreeFlagGuard(kVariant) {}

TIPTOE_REGISTER(Enemy2AI) {
    auto type = registry.Type<Enemy2AI>("Enemy2AI");
    // Only flags a level raises need a device.
    Enemy2AI::RegisterFields(type, {"ClockFixing", "SoundFixing"}, {"Distraction2", "Distraction3"});
    registry.Static("Enemy2AI.IsDistraction1", &Enemy2AI::IsDistraction1);
    registry.Static("Enemy2AI.IsDistraction2", &Enemy2AI::IsDistraction2);
    registry.Static("Enemy2AI.IsDistraction3", &Enemy2AI::IsDistraction3);
}
