// The game's own UI sprites, added to the catalogue when the module loads: the player's and
// a guard's face (dialogue portraits, the HUD) and the key.
#include <algorithm>

#include <imgui.h>

#include "engine/ui/Sprites.h"

namespace shell {
namespace {

using engine::sprites::Frame;
using engine::sprites::Square;

// Draws the icons as vector shapes and registers each under a name, with a lambda that fits the
// caller's rectangle through Square. A face's tint fills only the backing disc; the other parts
// have fixed colours that borrow the tint's alpha, so the portrait fades as one. Later shapes
// cover earlier ones, so disc and skin come first and the guard's or player's features follow.
void Face(ImDrawList& l, Frame f, glm::vec4 c, bool guard) {
    float alpha = c.a;
    ImU32 skin = engine::sprites::Packed({0.96f, 0.8f, 0.66f, alpha});
    ImU32 ink = engine::sprites::Packed({0.15f, 0.12f, 0.12f, alpha});
    l.AddCircleFilled(f.centre, f.s * 0.5f, engine::sprites::Packed(c), 48);
    l.AddCircleFilled(f.At(0, 0.04f), f.s * 0.34f, skin, 40);
    if (guard) {
        // A peaked cap with a dark visor, a stern brow and a flat mouth.
        ImU32 cap = engine::sprites::Packed({0.16f, 0.2f, 0.32f, alpha});
        l.AddRectFilled(f.At(-0.3f, -0.33f), f.At(0.3f, -0.13f), cap, f.s * 0.08f, ImDrawFlags_RoundCornersTop);
        l.AddRectFilled(f.At(-0.36f, -0.15f), f.At(0.36f, -0.08f),
                        engine::sprites::Packed({0.05f, 0.05f, 0.08f, alpha}), f.s * 0.03f);
        // The inner ends sit lower than the outer ones (y 0.04 against 0, y growing downwards),
        // which gives the frown.
        l.AddLine(f.At(-0.2f, 0.0f), f.At(-0.06f, 0.04f), ink, f.s * 0.035f);
        l.AddLine(f.At(0.2f, 0.0f), f.At(0.06f, 0.04f), ink, f.s * 0.035f);
        l.AddCircleFilled(f.At(-0.12f, 0.09f), f.s * 0.035f, ink, 12);
        l.AddCircleFilled(f.At(0.12f, 0.09f), f.s * 0.035f, ink, 12);
        l.AddLine(f.At(-0.1f, 0.24f), f.At(0.1f, 0.24f), ink, f.s * 0.03f);
        return;
    }
    // Tousled hair, round eyes, a smile.
    ImU32 hair = engine::sprites::Packed({0.42f, 0.26f, 0.14f, alpha});
    // Angles are radians and run clockwise on screen, so 3.35 to 6.07 sweeps over the top of the
    // head; the fill closes the arc with a straight hairline.
    l.PathArcTo(f.At(0, 0.0f), f.s * 0.35f, 3.35f, 6.07f, 24);
    l.PathFillConvex(hair);
    l.AddCircleFilled(f.At(-0.2f, -0.16f), f.s * 0.09f, hair, 16);
    l.AddCircleFilled(f.At(0.05f, -0.26f), f.s * 0.1f, hair, 16);
    l.AddCircleFilled(f.At(-0.12f, 0.06f), f.s * 0.04f, ink, 12);
    l.AddCircleFilled(f.At(0.12f, 0.06f), f.s * 0.04f, ink, 12);
    // 0.5 to 2.64 passes through the downward direction at about 1.57, so the ends turn up.
    l.PathArcTo(f.At(0, 0.12f), f.s * 0.13f, 0.5f, 2.64f, 16);
    l.PathStroke(ink, 0, f.s * 0.035f);
}
void Key(ImDrawList& l, Frame f, ImU32 c) {
    float t = f.s * 0.09f;
    l.AddCircle(f.At(-0.22f, 0), f.s * 0.16f, c, 32, t);
    l.AddLine(f.At(-0.06f, 0), f.At(0.38f, 0), c, t);
    l.AddLine(f.At(0.22f, 0), f.At(0.22f, 0.16f), c, t);
    l.AddLine(f.At(0.34f, 0), f.At(0.34f, 0.13f), c, t);
}

bool AddSprites() {
    engine::sprites::Add("face-player",
                         [](ImDrawList& l, engine::UiRect r, glm::vec4 c) { Face(l, Square(r), c, false); });
    engine::sprites::Add("face-guard",
                         [](ImDrawList& l, engine::UiRect r, glm::vec4 c) { Face(l, Square(r), c, true); });
    engine::sprites::Add(
        "key", [](ImDrawList& l, engine::UiRect r, glm::vec4 c) { Key(l, Square(r), engine::sprites::Packed(c)); });
    return true;
}

// Initialising this constant is what runs AddSprites; nothing reads the value, hence the
// attribute.
[[maybe_unused]] const bool kSpritesAdded = AddSprites();

}  // namespace
}  // namespace shell
