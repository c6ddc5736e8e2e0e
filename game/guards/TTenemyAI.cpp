// TTenemyAI: music work here may be on either music system, so its reset clears both.
#include "game/guards/TTenemyAI.h"

namespace {

constexpr guards::MusicVariable kMusicResets[] = {guards::GuardVariant::kSound1, guards::GuardVariant::kSound2};
const guards::GuardVariant kVariant{.musicResetLine = "LOL", .musicResets = kMusicResets};

}  // namespace

TTenemyAI::TTenemyAI() : ThreeFlagGuard(kVariant) {}

TIPTOE_REGISTER(TTenemyAI) {
    auto type = registry.Type<TTenemyAI>("TTenemyAI");
    // Only flags a level raises need a device.
    TTenemyAI::RegisterFields(type, {}, {"Distraction2", "Distraction3"});
    registry.Static("TTenemyAI.IsDistraction1", &TTenemyAI::IsDistraction1);
    registry.Static("TTenemyAI.IsDistraction2", &TTenemyAI::IsDistraction2);
    registry.Static("TTenemyAI.IsDistraction3", &TTenemyAI::IsDistraction3);
}
