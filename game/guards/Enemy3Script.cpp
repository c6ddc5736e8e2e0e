// Enemy3Script: the sound guard whose reset clears "Sound2Interacted".
#include "game/guards/Enemy3Script.h"

#include "engine/core/Registry.h"

namespace {

// Supplies the settings of one sound guard and registers it. The reset entry is written out
// because the shared kSound2 pairs this variable with Sound2Flowchart, whereas here it is cleared
// through Sound1Flowchart.
constexpr guards::MusicVariable kMusicResets[] = {
    {&DistractableGuard::Sound1Flowchart, "Sound1Flowchart", "Sound2Interacted"}};
const guards::GuardVariant kVariant = guards::SoundGuardVariant(kMusicResets);

}  // namespace

Enemy3Script::Enemy3Script() : SoundGuard(kVariant) {}

TIPTOE_REGISTER(Enemy3Script) {
    auto type = registry.Type<Enemy3Script>("Enemy3Script");
    Enemy3Script::RegisterSoundGuardFields(type);
    registry.Static("Enemy3Script.IsDistraction1", &Enemy3Script::IsDistraction1);
}
