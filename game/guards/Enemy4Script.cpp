// Enemy4Script: the sound guard whose reset clears "Sound3Interacted".
#include "game/guards/Enemy4Script.h"

#include "engine/core/Registry.h"

namespace {

// Supplies the settings of one sound guard and registers it. The entry is written out because
// GuardVariant's shared entries cover only "Sound1Interacted" and "Sound2Interacted"; the
// flowchart still comes from Sound1Flowchart.
constexpr guards::MusicVariable kMusicResets[] = {
    {&DistractableGuard::Sound1Flowchart, "Sound1Flowchart", "Sound3Interacted"}};
const guards::GuardVariant kVariant = guards::SoundGuardVariant(kMusicResets);

}  // namespace

Enemy4Script::Enemy4Script() : SoundGuard(kVariant) {}

TIPTOE_REGISTER(Enemy4Script) {
    auto type = registry.Type<Enemy4Script>("Enemy4Script");
    Enemy4Script::RegisterSoundGuardFields(type);
    registry.Static("Enemy4Script.IsDistraction1", &Enemy4Script::IsDistraction1);
}
