// A level button's lock: it covers the whole button and takes the press, so a locked level
// does not start; the press shakes the lock and plays a short sound. Once the lock image is
// hidden the lock steps aside and the button beneath takes presses again.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
class Image;
class RectTransform;
}  // namespace engine

class LockedLevel : public engine::Behaviour {
public:
    void Refuse();

protected:
    void Start() override;
    void Update() override;

public:
    std::string RefuseSound;  // played once when a locked level is pressed
    static constexpr float kShakeSeconds = 0.35f;

private:
    TIPTOE_REGISTERED(LockedLevel);
    engine::Image* m_image = nullptr;
    engine::AudioSource* m_aud = nullptr;
    engine::RectTransform* m_rect = nullptr;
    float m_restX = 0;
    double m_shakeUntil = 0;  // unscaled time
};
