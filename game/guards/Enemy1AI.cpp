// Enemy1AI: the family's design as it stands, music work clearing music system 1.
#include "game/guards/Enemy1AI.h"

namespace {

constexpr guards::MusicVariable kMusicResets[] = {guards::GuardVariant::kSound1};
const guards::GuardVariant kVariant{.musicResets = kMusicResets};

}  // namespace

Enemy1AI::Enemy1AI() : ThreeFlagGuard(kVariant) {}

TIPTOE_REGISTER(Enemy1AI) {
    auto type = registry.Type<Enemy1AI>("Enemy1AI");
    // Only flags a level raises need a device; music work here never clears music system 2.
    Enemy1AI::RegisterFields(type, {}, {"Distraction2", "Distraction3", "Sound2Flowchart"});
    registry.Static("Enemy1AI.IsDistraction1", &Enemy1AI::IsDistraction1);
    registry.Static("Enemy1AI.IsDistraction2", &Enemy1AI::IsDistraction2);
    registry.Static("Enemy1AI.IsDistraction3", &Enemy1AI::IsDistraction3);
}
