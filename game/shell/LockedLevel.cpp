// LockedLevel: refuses presses while its lock shows, with a shake on unscaled time.
#include "game/shell/LockedLevel.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

TIPTOE_REGISTER(LockedLevel) {
    registry.Type<LockedLevel>("LockedLevel")
        .Field("RefuseSound", &LockedLevel::RefuseSound)
        .Operation("Refuse", &LockedLevel::Refuse);
}

void LockedLevel::Refuse() {
    if (m_aud && !RefuseSound.empty()) m_aud->PlayOneShot(RefuseSound);
    m_shakeUntil = engine::Time::unscaledTime() + kShakeSeconds;
}

void LockedLevel::Start() {
    m_image = GetComponent<engine::Image>();
    m_aud = GetComponent<engine::AudioSource>();
    m_rect = GetComponent<engine::RectTransform>();
    if (m_rect) m_restX = m_rect->pos.x;
}

// A hidden lock leaves the button's area, so its press reaches the level button below.
void LockedLevel::Update() {
    if (!engine::Require(m_image, "Image").enabled()) {
        if (m_rect) m_rect->pos.x = m_restX;
        gameObject().SetActive(false);
        return;
    }
    if (!m_rect) return;
    const double left = m_shakeUntil - engine::Time::unscaledTime();
    m_rect->pos.x = left > 0 ? m_restX + 10.0f * float(std::sin(left * 60.0)) * float(left / kShakeSeconds) : m_restX;
}
