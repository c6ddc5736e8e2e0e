// Where voices sound: the SDL_mixer device, or the silent backend that only keeps time.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"

namespace engine {

// A playback started on a backend; 0 is none.
using VoiceId = uint64_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // 0 when the voice could not start (every channel busy).
    virtual VoiceId Start(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // A looping voice sounds until stopped; a one-pass voice until its clip has played out.
    virtual bool IsSounding(VoiceId voice) const = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Muted voices go on in silence, so unmuting finds them where they would be.
    virtual void SetMuted(bool muted) = 0;
    // Once a frame: forget voices that ended.
    virtual void Update() {}
    virtual const char* name() const = 0;
};

}  // namespace engine
