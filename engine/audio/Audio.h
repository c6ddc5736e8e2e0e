// Audio: clips synthesised from the JSON recipes in assets/audio (see ClipRecipe.h),
// AudioSource components that play them, and the AudioSystem that mixes them through
// SDL_mixer, or keeps time silently when headless or without a sound device. Whichever
// backend runs, every playback the game starts reaches the play listener: the scenario
// runner counts sounds by clip name, a looping playback once when it starts.
#pragma once

#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

class Audio {
public:
    using PlayListener = std::function<void(const std::string& clip, bool loop)>;

    // A sound that belongs to no object (a UI tick); it plays out across scene loads.
    static void PlayOneShot(const std::string& clip, float volume = 1.0f);

    // One listener; an empty function removes it.
    static void SetPlayListener(PlayListener listener);
    // The M key: sound off or on again. Playback goes on muted, and so does the listener.
    static void ToggleMute();
    static bool muted();

    // Engine side: a playback started.
    static void NotifyPlayed(const std::string& clip, bool loop);
};

}  // namespace engine
