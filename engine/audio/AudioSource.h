// A sound on a scene object: its clip plays while the source is enabled (playOnEnable),
// once or looping, and one-shots sound on top of it.
#pragma once

#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    // Starts the clip. A looping source that already plays keeps its one playback; a
    // one-pass clip starts again from the beginning.
    void Play();
    void Stop();
    // The clip's own playback; one-shots do not count.
    bool isPlaying() const;
    // Plays clip once at this source's volume, on top of whatever the source plays. It plays
    // out even if the source is disabled or the object hidden meanwhile.
    void PlayOneShot(const std::string& clip);
    // A source that is playing restarts with the new clip.
    void SetClip(std::string clip);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

public:
    std::string clip;
    bool loop = false;
    float volume = 1.0f;
    bool playOnEnable = true;

private:
    void Restart();

    VoiceId m_voice = 0;
    std::string m_playingClip;  // the clip m_voice plays, to notice a new one set directly
    float m_playingVolume = 1.0f;
};

}  // namespace engine
