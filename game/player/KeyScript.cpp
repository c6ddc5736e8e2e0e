// KeyScript: every pickup sets both levels' key flags; the tutorial's only in the tutorial.
#include "game/player/KeyScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/shell/LevelFlags.h"
#include "game/shell/SceneCatalogue.h"

// Start takes the object's own audio source, and the trigger uses it to play the clip before
// raising the flags that tell the level managers of the pickup.
void KeyScript::Start() { aud = GetComponent<engine::AudioSource>(); }

void KeyScript::OnTriggerEnter(engine::Collider& other) {
    // Other colliders have no effect. No pickup is remembered here, so each new entry by the
    // player plays the sound and sets the flags again.
    if (!other.gameObject().CompareTag("Player")) return;
    engine::Require(aud, "aud").PlayOneShot(TongSOund);
    if (shell::InLevel(shell::Level::Tutorial)) shell::TutoralFlags::IsKeyFound = true;
    shell::Level1Flags::IsKeyFound = true;
    shell::Level2Flags::IsKeyFound = true;
}

TIPTOE_REGISTER(KeyScript) {
    registry.Type<KeyScript>("KeyScript").Field("TongSOund", &KeyScript::TongSOund).Field("aud", &KeyScript::aud);
}
