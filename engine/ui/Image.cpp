// Image: fill clamping and registration (sprite and fill names are checked as data loads).
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/ui/Sprites.h"

namespace engine {

// Checks sprite names against the sprite catalogue, clamps the fill amount and registers Image for
// scene data. The sprite and fill setters throw FieldError on an unknown name before they assign,
// so the old value survives; fillAmount is clamped instead of refused, and color is a plain field.
bool Image::IsSprite(std::string_view name) { return sprites::Has(name); }

// NaN is tested first because its comparisons are all false and std::clamp would let it through.
// Otherwise 1.7 becomes 1 and -0.2 becomes 0.
void Image::SetFillAmount(float amount) { m_fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

TIPTOE_REGISTER(Image) {
    registry.Type<Image>("Image")
        .Field("color", &Image::color)
        .Property<std::string>(
            "sprite", [](const Image& i) { return i.sprite; },
            [](Image& i, std::string name) {
                if (!Image::IsSprite(name)) {
                    throw FieldError("wanted a sprite name (\"\", \"rounded\", \"circle\", ...), found \"" + name +
                                     "\"");
                }
                i.sprite = std::move(name);
            })
        .Property<float>(
            "fillAmount", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, float amount) { i.SetFillAmount(amount); })
        .Property<std::string>(
            "fill", [](const Image& i) { return i.fill; },
            [](Image& i, std::string fill) {
                if (!Image::IsFill(fill)) throw FieldError("wanted \"\" or \"horizontal\", found \"" + fill + "\"");
                i.fill = std::move(fill);
            });
}

}  // namespace engine
