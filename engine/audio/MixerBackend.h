// The SDL_mixer backend: one mixer channel per voice, one chunk per clip.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class MixerBackend : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    // Opens the default audio device; null, with why in error, when there is none.
    static std::unique_ptr<MixerBackend> Open(std::string& error);
    ~MixerBackend() override;

    VoiceId Start(const AudioClip& clip, bool loop, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsSounding(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMuted(bool muted) override;
    const char* name() const override { return "SDL_mixer"; }

private:
    MixerBackend() = default;
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int ChannelOf(VoiceId voice) const;  // -1 when the voice has ended or lost its channel
    static int MixVolume(float volume);

    // Chunks point into the clips' samples; the clips outlive the backend.
    std::map<const AudioClip*, Mix_Chunk*> m_chunks;
    std::vector<VoiceId> m_channelVoice = std::vector<VoiceId>(kChannels, 0);
    VoiceId m_nextId = 1;
};

}  // namespace engine
