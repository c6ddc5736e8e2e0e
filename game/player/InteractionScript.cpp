// InteractionScript: starting and ending device work, and the bar that fills meanwhile.
#include "game/player/InteractionScript.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/player/TapToMove.h"

void InteractionScript::ClockInteractionStarted() {
    BeginInteraction(ClockTransform, "ClockTransform", HasClockInteracted);
}

void InteractionScript::Music1InteractionStarted() {
    BeginInteraction(SoundSytem1Transform, "SoundSytem1Transform", HasMusicInteracted);
}

void InteractionScript::Music2InteractionStarted() {
    BeginInteraction(SoundSytem2Transform, "SoundSytem2Transform", HasMusicInteracted);
}

void InteractionScript::Music3InteractionStarted() {
    BeginInteraction(SoundSytem3Transform, "SoundSytem3Transform", HasMusicInteracted);
}

void InteractionScript::ClockInteractionEnded() { EndInteraction(HasClockInteracted); }

void InteractionScript::Music1InteractionEnded() { EndInteraction(HasMusicInteracted); }

void InteractionScript::Music2InteractionEnded() { EndInteraction(HasMusicInteracted); }

void InteractionScript::Music3InteractionEnded() { EndInteraction(HasMusicInteracted); }

void InteractionScript::Start() {
    HasClockInteracted = false;
    HasMusicInteracted = false;
    anim = GetComponent<engine::Animator>();
}

// Idle re-enables tap-to-move every frame, so another party's switch-off lasts one frame at most.
void InteractionScript::Update() {
    const bool operating = HasClockInteracted || HasMusicInteracted;
    SetTapToMoveEnabled(!operating);
    auto& bar = engine::Require(BlueFillImage, "BlueFillImage");
    if (operating) {
        // The clock's rate wins while both run; the image keeps the fill within 0..1.
        const float rate = HasClockInteracted ? ClockFactor : MusicFactor;
        bar.SetFillAmount(bar.fillAmount() + rate * engine::Time::deltaTime());
    } else {
        bar.SetFillAmount(0);
    }
}

void InteractionScript::BeginInteraction(engine::Transform* device, const char* deviceName, bool& flag) {
    transform().LookAt(engine::Require(device, deviceName).position(), {0, 1, 0});
    auto& animator = engine::Require(anim, "anim");
    animator.SetBool("CanAction", true);
    animator.SetBool("CanWalk", false);
    animator.SetBool("CanStop", false);
    flag = true;
}

// The chime tells the player the work is done and the guard sets off: go now.
void InteractionScript::EndInteraction(bool& flag) {
    engine::Require(anim, "anim").SetBool("CanAction", false);
    if (flag) engine::Audio::PlayOneShot(kDoneClip);
    flag = false;
}

void InteractionScript::SetTapToMoveEnabled(bool enabled) {
    engine::Require(GetComponent<TapToMove>(), "TapToMove").SetEnabled(enabled);
}

TIPTOE_REGISTER(InteractionScript) {
    registry.Type<InteractionScript>("InteractionScript")
        .Field("anim", &InteractionScript::anim)
        .Field("HasClockInteracted", &InteractionScript::HasClockInteracted)
        .Field("HasMusicInteracted", &InteractionScript::HasMusicInteracted)
        .Field("ClockFactor", &InteractionScript::ClockFactor)
        .Field("MusicFactor", &InteractionScript::MusicFactor)
        .Field("BlueFillImage", &InteractionScript::BlueFillImage)
        .Field("ClockTransform", &InteractionScript::ClockTransform)
        .Optional()  // a level names only the devices it has
        .Field("SoundSytem1Transform", &InteractionScript::SoundSytem1Transform)
        .Optional()
        .Field("SoundSytem2Transform", &InteractionScript::SoundSytem2Transform)
        .Optional()
        .Field("SoundSytem3Transform", &InteractionScript::SoundSytem3Transform)
        .Optional()
        .Operation("ClockInteractionStarted", &InteractionScript::ClockInteractionStarted)
        .Operation("Music1InteractionStarted", &InteractionScript::Music1InteractionStarted)
        .Operation("Music2InteractionStarted", &InteractionScript::Music2InteractionStarted)
        .Operation("Music3InteractionStarted", &InteractionScript::Music3InteractionStarted)
        .Operation("ClockInteractionEnded", &InteractionScript::ClockInteractionEnded)
        .Operation("Music1InteractionEnded", &InteractionScript::Music1InteractionEnded)
        .Operation("Music2InteractionEnded", &InteractionScript::Music2InteractionEnded)
        .Operation("Music3InteractionEnded", &InteractionScript::Music3InteractionEnded);
}
