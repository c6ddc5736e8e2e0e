// The key's trigger volume: the player walking in plays the pickup sound and raises the key
// flags. The level manager hides the key once its flag is up.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

class KeyScript : public engine::Behaviour {
protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

public:
    std::string TongSOund;  // pickup clip, played once on top of the source

private:
    TIPTOE_REGISTERED(KeyScript);
    engine::AudioSource* aud = nullptr;  // own object's source, taken in Start
};
