// AudioSource: one voice for its clip, handed to the AudioSystem; one-shots go through the
// system's pile-up guard.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

// Keeps one voice for the component's clip and holds it in step with the public fields. Play and
// SetClip go through Restart, which stops the old voice, starts a new one and records the clip and
// volume used. Update compares those records with the fields, so a value written directly also
// takes effect. Disabling or destroying the source stops this voice, while one-shots leave no
// handle here.
TIPTOE_REGISTER(AudioSource) {
    registry.Type<AudioSource>("AudioSource")
        .Property<std::string>(
            "clip", [](const AudioSource& s) { return s.clip; },
            [](AudioSource& s, std::string value) { s.SetClip(std::move(value)); })
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Property<bool>(
            "isPlaying", [](const AudioSource& s) { return s.isPlaying(); },
            [](AudioSource& s, bool play) { play ? s.Play() : s.Stop(); })
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("PlayOneShot", &AudioSource::PlayOneShot);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Debug("audio: " + gameObject().name + ": AudioSource is disabled; nothing plays");
        return;
    }
    if (loop && isPlaying() && m_playingClip == clip) return;
    Restart();
}

void AudioSource::Stop() {
    if (auto* system = AudioSystem::Current()) system->Stop(m_voice);
    m_voice = 0;
    m_playingClip.clear();
}

bool AudioSource::isPlaying() const {
    auto* system = AudioSystem::Current();
    return m_voice != 0 && system && system->IsSounding(m_voice);
}

void AudioSource::PlayOneShot(const std::string& oneShot) {
    if (!isActiveAndEnabled()) {
        Log::Debug("audio: " + gameObject().name + ": AudioSource is disabled; nothing plays");
        return;
    }
    if (auto* system = AudioSystem::Current()) system->PlayOneShot(oneShot, volume);
}

void AudioSource::SetClip(std::string next) {
    // Decided before the move: afterwards clip already holds the new name and next is moved from.
    // An idle source just stores the name.
    bool restart = isPlaying() && next != clip;
    clip = std::move(next);
    if (restart) Restart();
}

void AudioSource::OnEnable() {
    if (playOnEnable && !clip.empty()) Play();
}

void AudioSource::Update() {
    if (!isPlaying()) return;
    if (clip != m_playingClip) {
        Restart();
        return;
    }
    if (volume != m_playingVolume) {
        // isPlaying() was true above, which needs a current system, so Current() is not null here.
        AudioSystem::Current()->SetVolume(m_voice, volume);
        m_playingVolume = volume;
    }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Restart() {
    auto* system = AudioSystem::Current();
    if (!system) return;
    system->Stop(m_voice);
    m_voice = 0;
    m_playingClip.clear();
    // Clearing the clip of a playing source ends in silence: the old voice is stopped and none
    // replaces it.
    if (clip.empty()) return;
    // If no voice could start, m_voice is 0 and isPlaying() is false, so Update does not try
    // again.
    m_voice = system->Play(clip, loop, volume);
    m_playingClip = clip;
    m_playingVolume = volume;
}

}  // namespace engine
