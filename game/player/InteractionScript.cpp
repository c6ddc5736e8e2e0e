// InteractionScript: starting and ending device work, and the bar that fills meanwhile.
#include "game/player/InteractionScript.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/view/Camera.h"
#include "engine/view/MeshRenderer.h"
#include "game/player/TapToMove.h"

// Turns the operations into two flags, one for the clock and one shared by the music systems,
// which Update reads each frame. A start faces the device, sets the animator and raises its flag;
// while either flag is up, tap-to-move stays off and the bar fills. A full bar ends nothing by
// itself: an end operation must lower the flag, and the next idle Update empties the bar. Start
// clears both flags, so an interaction begun before it would be lost.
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
    BuildWorkBar();
}

// Idle re-enables tap-to-move every frame, so another party's switch-off lasts one frame at most.
void InteractionScript::Update() {
    // The flags are independent: if the clock ends while music still runs, the player stays busy
    // and the bar goes on from where it stood, at the music rate.
    const bool operating = HasClockInteracted || HasMusicInteracted;
    SetTapToMoveEnabled(!operating);
    auto& bar = engine::Require(BlueFillImage, "BlueFillImage");
    if (operating) {
        // The clock's rate wins while both run; the image keeps the fill within 0..1.
        const float rate = HasClockInteracted ? ClockFactor : MusicFactor;
        // At a rate of 0.25 per second, a 0.02 s frame adds 0.005, and an empty bar is full after
        // 4 s.
        bar.SetFillAmount(bar.fillAmount() + rate * engine::Time::deltaTime());
    } else {
        // Cleared on idle frames so that the next interaction starts from an empty bar.
        bar.SetFillAmount(0);
    }
    ShowWorkBar(operating, bar.fillAmount());
}

// The HUD's bar sits in a corner; this one repeats it where the player is looking, over her head.
void InteractionScript::BuildWorkBar() {
    engine::Scene& scene = gameObject().scene();
    // Having no parent, the bar doesn't turn with the player, but ShowWorkBar has to move it along
    // on each frame it shows.
    m_workBar = &scene.CreateObject("WorkBar");
    auto& back = scene.CreateObject("WorkBarBack", m_workBar).AddComponent<engine::MeshRenderer>();
    // The back is 1.18 long against the fill's 1.1, which leaves a 0.04 rim at each end of a full
    // bar. It is also slightly lower than the fill, so the fill isn't buried in it.
    back.size = {kWorkBarLength + 0.08f, 0.1f, 0.2f};
    back.color = {0.02f, 0.03f, 0.06f, 1};
    m_workFill = &scene.CreateObject("WorkBarFill", m_workBar);
    auto& fill = m_workFill->AddComponent<engine::MeshRenderer>();
    fill.size = {kWorkBarLength, 0.12f, 0.14f};
    fill.color = {0.3f, 0.68f, 1, 1};
    fill.emissive = 0.8f;
    m_workBar->SetActive(false);
}

// Across the screen, whichever way the camera has turned; the fill grows from the left.
void InteractionScript::ShowWorkBar(bool operating, float fill) {
    if (!m_workBar) return;
    m_workBar->SetActive(operating);
    if (!operating) return;
    const glm::vec3 at = transform().position() + glm::vec3(0, kWorkBarHeight, 0);
    m_workBar->transform().SetPosition(at);
    if (engine::Camera* camera = engine::Camera::main()) {
        glm::vec3 ahead = camera->transform().forward();
        // Flattened so that a camera looking down doesn't tip the bar.
        ahead.y = 0;
        // A camera looking straight down leaves no horizontal direction to turn to, so the bar
        // keeps its last heading.
        if (glm::length(ahead) > 1e-3f) m_workBar->transform().LookAt(at + ahead);
    }
    auto* renderer = m_workFill->GetComponent<engine::MeshRenderer>();
    renderer->size.x = kWorkBarLength * fill;
    // Shrinking happens about the centre, so the fill is shifted to hold its left end still. At
    // fill 0.5 it is 0.55 long and centred at -0.275, which puts the left end at -0.55, the same
    // as when full.
    m_workFill->transform().SetLocalPosition({(fill - 1) * kWorkBarLength / 2, 0, 0});
    // An empty fill would be a box of zero length, so it is hidden instead.
    renderer->SetEnabled(fill > 0);
}

void InteractionScript::BeginInteraction(engine::Transform* device, const char* deviceName, bool& flag) {
    transform().LookAt(engine::Require(device, deviceName).position(), {0, 1, 0});
    auto& animator = engine::Require(anim, "anim");
    animator.SetBool("CanAction", true);
    animator.SetBool("CanWalk", false);
    animator.SetBool("CanStop", false);
    // Raised last, so a device or animator that is not set stops the start before Update can
    // switch tap-to-move off.
    flag = true;
}

// The chime tells the player the work is done and the guard sets off: go now.
void InteractionScript::EndInteraction(bool& flag) {
    engine::Require(anim, "anim").SetBool("CanAction", false);
    // Tested before the flag is lowered, so an end without a running interaction, or a second end,
    // stays silent.
    if (flag) engine::Audio::PlayOneShot(kDoneClip);
    flag = false;
}

void InteractionScript::SetTapToMoveEnabled(bool enabled) {
    engine::Require(GetComponent<TapToMove>(), "TapToMove").SetEnabled(enabled);
}

TIPTOE_REGISTER(InteractionScript) {
    // Optional applies to the field before it. BlueFillImage has none because Update needs it
    // every frame, even when idle.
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
