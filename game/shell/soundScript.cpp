// Background sound on the object's own source.
#include "game/shell/soundScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"

TIPTOE_REGISTER(soundScript) {
    registry.Type<soundScript>("soundScript")
        .Field("GameSound", &soundScript::GameSound)
        .Field("AlarmSound", &soundScript::AlarmSound)
        .Field("aud", &soundScript::aud);
    registry.Static("soundScript.ASound", &soundScript::ASound);
}

void soundScript::Start() { aud = GetComponent<engine::AudioSource>(); }

// One looping playback of the chosen clip: a change of clip replaces it rather than stacking
// a new sound every frame.
void soundScript::Update() {
    engine::AudioSource& source = engine::Require(aud, "aud");
    if (!source.isActiveAndEnabled()) return;
    const std::string& wanted = ASound ? AlarmSound : GameSound;
    source.loop = true;
    if (source.clip != wanted) source.SetClip(wanted);
    if (!source.isPlaying()) source.Play();
}
