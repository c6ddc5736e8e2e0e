// Enemy2Script: the sound guard whose reset clears "Sound1Interacted".
#include "game/guards/Enemy2Script.h"

#include "engine/core/Registry.h"

namespace {

// Sets up a sound guard through data alone: the table names the flowchart field and variable to
// clear, the variant carries it to the base constructor, and registration publishes the fields and
// the class-wide flag.
constexpr guards::MusicVariable kMusicResets[] = {
    {&DistractableGuard::Sound1Flowchart, "Sound1Flowchart", "Sound1Interacted"}};
const guards::GuardVariant kVariant = guards::SoundGuardVariant(kMusicResets);

}  // namespace

Enemy2Script::Enemy2Script() : SoundGuard(kVariant) {}

TIPTOE_REGISTER(Enemy2Script) {
    auto type = registry.Type<Enemy2Script>("Enemy2Script");
    Enemy2Script::RegisterSoundGuardFields(type);
    registry.Static("Enemy2Script.IsDistraction1", &Enemy2Script::IsDistraction1);
}
