// Voices as start times and lengths on the unscaled clock.
#include "engine/audio/SilentBackend.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {

// Keeps a table of voices in place of a device: starting a voice records the time, the clip's
// length, the loop flag and the volume, and the queries weigh that record against the current
// time. A voice that has run out stays in the table until Update or Stop erases it, so finding an
// entry does not yet mean it sounds.
VoiceId SilentBackend::Start(const AudioClip& clip, bool loop, float volume) {
    VoiceId id = m_nextId++;
    m_voices[id] = Voice{Time::unscaledTime(), clip.lengthSeconds(), loop, volume};
    return id;
}

void SilentBackend::Stop(VoiceId voice) { m_voices.erase(voice); }

bool SilentBackend::IsSounding(VoiceId voice) const {
    auto it = m_voices.find(voice);
    return it != m_voices.end() && Sounding(it->second);
}

void SilentBackend::SetVolume(VoiceId voice, float volume) {
    if (auto it = m_voices.find(voice); it != m_voices.end()) it->second.volume = volume;
}

void SilentBackend::Update() {
    std::erase_if(m_voices, [this](const auto& entry) { return !Sounding(entry.second); });
}

int SilentBackend::voiceCount() const {
    return static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [this](const auto& entry) { return Sounding(entry.second); }));
}

float SilentBackend::volumeOf(VoiceId voice) const {
    auto it = m_voices.find(voice);
    return it != m_voices.end() && Sounding(it->second) ? it->second.volume : 0.0f;
}

bool SilentBackend::Sounding(const Voice& voice) const {
    // A 2 s clip started at 10 still sounds at 11.9 and has ended at exactly 12.
    return voice.loop || Time::unscaledTime() < voice.startTime + voice.lengthSeconds;
}

}  // namespace engine
