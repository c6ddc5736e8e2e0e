// Voices on SDL_mixer channels. A voice id stays tied to its channel until another voice
// takes the channel, so a stale id never stops someone else's sound.
#include "engine/audio/MixerBackend.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine {

std::unique_ptr<MixerBackend> MixerBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: the device converts, and clips load as they are.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerBackend>(new MixerBackend());
}

MixerBackend::~MixerBackend() {
    Mix_HaltChannel(-1);
    for (auto& [clip, chunk] : m_chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

VoiceId MixerBackend::Start(const AudioClip& clip, bool loop, float volume) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (Mix_Playing(channel)) continue;
        // Volume first: the channel may start mixing as soon as it plays.
        Mix_Volume(channel, MixVolume(volume));
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
        VoiceId id = m_nextId++;
        m_channelVoice[channel] = id;
        return id;
    }
    return 0;
}

void MixerBackend::Stop(VoiceId voice) {
    int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    m_channelVoice[channel] = 0;
}

bool MixerBackend::IsSounding(VoiceId voice) const { return ChannelOf(voice) >= 0; }

void MixerBackend::SetVolume(VoiceId voice, float volume) {
    int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_Volume(channel, MixVolume(volume));
}

void MixerBackend::SetMuted(bool muted) { Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME); }

Mix_Chunk* MixerBackend::ChunkFor(const AudioClip& clip) {
    if (auto it = m_chunks.find(&clip); it != m_chunks.end()) return it->second;
    if (clip.samples.empty()) return nullptr;
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.samples.data()));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(clip.samples.size() * sizeof(int16_t)));
    if (chunk) m_chunks[&clip] = chunk;
    return chunk;
}

int MixerBackend::ChannelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (m_channelVoice[channel] == voice) return Mix_Playing(channel) ? channel : -1;
    }
    return -1;
}

int MixerBackend::MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace engine
