// Background sound: one looping playback of the game clip, or of the alarm clip while
// soundScript.ASound is set.
#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

class soundScript : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;

public:
    std::string GameSound;
    std::string AlarmSound;
    // Play the alarm instead of the game clip. No component writes it; soundScript reads it
    // every frame.
    static inline bool ASound = false;
private:
    engine::AudioSource* aud = nullptr;  // own object's source, taken in Start

    TIPTOE_REGISTERED(soundScript);
};
