// The audio subsystem: the clip library of the asset folder and the backend voices play on.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Subsystem.h"

namespace engine {

class AudioSystem : public Subsystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    // The system of the engine made last, or null when there is none.
    static AudioSystem* Current();

    // Null, with one log line, for a refused name or a broken recipe.
    const AudioClip* Clip(const std::string& name);

    // Starts a playback and tells the play listener. 0 when the clip is refused or broken,
    // or every channel is busy.
    VoiceId Play(const std::string& clip, bool loop, float volume);
    // A one-shot of a clip whose last one-shot still sounds is told to the listener but not
    // mixed again: a component that asks every frame keeps one playback going, not a roar.
    VoiceId PlayOneShot(const std::string& clip, float volume);
    void Stop(VoiceId voice);
    bool IsSounding(VoiceId voice) const;
    void SetVolume(VoiceId voice, float volume);

    void SetMuted(bool muted);
    bool muted() const { return m_muted; }

    AudioBackend& backend() { return *m_backend; }

    void EndFrame() override;

private:
    ClipLibrary m_clips;  // declared first: the backend's chunks point into it
    std::unique_ptr<AudioBackend> m_backend;
    std::map<std::string, VoiceId, std::less<>> m_oneShots;  // last one-shot voice of each clip
    bool m_muted = false;
};

}  // namespace engine
