// The backend without a device (headless runs, tests, no sound card): voices keep time on
// the unscaled clock, so a clip "plays" for its length as it would through speakers.
#pragma once

#include <map>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SilentBackend : public AudioBackend {
public:
    VoiceId Start(const AudioClip& clip, bool loop, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsSounding(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMuted(bool muted) override { m_muted = muted; }
    void Update() override;
    const char* name() const override { return "silent"; }

    bool muted() const { return m_muted; }
    // Voices sounding now.
    int voiceCount() const;
    // 0 for a voice that is not sounding.
    float volumeOf(VoiceId voice) const;

private:
    struct Voice {
        double startTime;
        double lengthSeconds;
        bool loop;
        float volume;
    };
    bool Sounding(const Voice& voice) const;

    std::map<VoiceId, Voice> m_voices;
    VoiceId m_nextId = 1;
    bool m_muted = false;
};

}  // namespace engine
