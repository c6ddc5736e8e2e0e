// Picks the backend, loads clips on demand, and keeps one-shots from piling up.
#include "engine/audio/AudioSystem.h"

#include "engine/audio/Audio.h"
#include "engine/audio/MixerBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Joins the clip library to a playback backend. Play looks up the clip, tells the play listener
// and starts a voice; PlayOneShot first checks the clip's last one-shot and returns that voice
// while it still sounds. EndFrame updates the backend, then drops the entries whose voices have
// ended. Other code finds the system through s_current, set by the constructor.
AudioSystem* s_current = nullptr;

std::unique_ptr<AudioBackend> OpenBackend(const EngineOptions& options) {
    if (options.headless) return std::make_unique<SilentBackend>();
    std::string error;
    if (auto mixer = MixerBackend::Open(error)) return mixer;
    Log::Warning("audio: no sound device (" + error + "); the game plays silently");
    return std::make_unique<SilentBackend>();
}
}  // namespace

TIPTOE_SUBSYSTEM(AudioSystem, order::kAudio);

AudioSystem::AudioSystem(Engine& engine)
    : m_clips(engine.assetDir() + "/audio"), m_backend(OpenBackend(engine.options())) {
    // Through SetMuted, so that m_muted and the backend start out in agreement.
    SetMuted(engine.options().muted);
    s_current = this;
}

AudioSystem::~AudioSystem() {
    // When a newer system has taken over s_current, destroying the older one must leave it alone.
    if (s_current == this) s_current = nullptr;
}

AudioSystem* AudioSystem::Current() { return s_current; }

const AudioClip* AudioSystem::Clip(const std::string& name) { return m_clips.Get(name); }

VoiceId AudioSystem::Play(const std::string& clip, bool loop, float volume) {
    const AudioClip* loaded = Clip(clip);
    if (!loaded) return 0;
    // Told before Start, so the listener counts the playback even if every channel is busy and 0
    // comes back.
    Audio::NotifyPlayed(clip, loop);
    return m_backend->Start(*loaded, loop, volume);
}

VoiceId AudioSystem::PlayOneShot(const std::string& clip, float volume) {
    auto last = m_oneShots.find(clip);
    if (last != m_oneShots.end() && m_backend->IsSounding(last->second)) {
        Audio::NotifyPlayed(clip, false);
        return last->second;
    }
    VoiceId voice = Play(clip, false, volume);
    // A voice that did not start is not recorded, so the next request tries again.
    if (voice != 0) m_oneShots[clip] = voice;
    return voice;
}

void AudioSystem::Stop(VoiceId voice) { m_backend->Stop(voice); }

bool AudioSystem::IsSounding(VoiceId voice) const { return m_backend->IsSounding(voice); }

void AudioSystem::SetVolume(VoiceId voice, float volume) { m_backend->SetVolume(voice, volume); }

void AudioSystem::SetMuted(bool muted) {
    m_muted = muted;
    m_backend->SetMuted(muted);
}

void AudioSystem::EndFrame() {
    m_backend->Update();
    std::erase_if(m_oneShots, [this](const auto& entry) { return !m_backend->IsSounding(entry.second); });
}

}  // namespace engine
