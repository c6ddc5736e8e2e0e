// The audio facade: forwards to the current engine's AudioSystem.
#include "engine/audio/Audio.h"

namespace engine {

namespace {
// Passes sound requests to the current AudioSystem, dropping them when there is none, and holds
// the one play listener, which AudioSystem reaches through NotifyPlayed.
Audio::PlayListener& Listener() {
    static Audio::PlayListener listener;
    return listener;
}
}  // namespace

void Audio::PlayOneShot(const std::string& clip, float volume) {
    if (auto* system = AudioSystem::Current()) system->PlayOneShot(clip, volume);
}

void Audio::SetPlayListener(PlayListener listener) { Listener() = std::move(listener); }

void Audio::ToggleMute() {
    if (auto* system = AudioSystem::Current()) system->SetMuted(!system->muted());
}

bool Audio::muted() {
    auto* system = AudioSystem::Current();
    return system && system->muted();
}

void Audio::NotifyPlayed(const std::string& clip, bool loop) {
    // Calling an empty std::function throws, hence the test first.
    if (Listener()) Listener()(clip, loop);
}

}  // namespace engine
