// A coloured rectangle or procedural sprite of the UI, optionally filled only in part
// (progress bars). Disabling the component hides the image; it then neither draws nor
// stops a press from reaching a button under it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Image : public Behaviour {
public:
    // A name of the sprite catalogue (Sprites.h); "" is a plain rectangle.
    static bool IsSprite(std::string_view name);
    static bool IsFill(std::string_view name) { return name.empty() || name == "horizontal"; }

    float fillAmount() const { return m_fillAmount; }
    // Kept within 0..1; NaN counts as 0.
    void SetFillAmount(float amount);

    glm::vec4 color{1, 1, 1, 1};
    std::string sprite;
    // "": the whole image; "horizontal": the left fillAmount share of its width.
    std::string fill;

private:
    float m_fillAmount = 1;
};

}  // namespace engine
