// The UI's procedural sprites: shapes, portraits and icons, drawn on an ImGui draw list in
// the image's colour.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "engine/render/UiRenderer.h"

namespace engine {

namespace {

ImU32 Colour(glm::vec4 c) {
    // IM_COL32 shifts each channel into its own byte, so a value outside 0 to 255 would spill into
    // its neighbours.
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    return IM_COL32(std::lround(c.r * 255), std::lround(c.g * 255), std::lround(c.b * 255), std::lround(c.a * 255));
}

// White on dark colours, near black on light ones: the marks inside a filled sprite.
glm::vec4 Contrast(glm::vec4 c) {
    // Green weighs most, as the eye sees it brightest: pure yellow comes to 0.89 and gets dark
    // marks, pure blue to 0.11 and gets white ones. Alpha is carried over so the marks fade with
    // their sprite.
    float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return luma > 0.55f ? glm::vec4(0.1f, 0.1f, 0.13f, c.a) : glm::vec4(1, 1, 1, c.a);
}

// Icons are laid out in fractions of the square, from -0.5 to 0.5 with y downwards. With the
// centre at (100, 50) and s = 40, At(-0.25, 0.5) is (90, 70).
struct Frame {
    ImVec2 centre;
    float s;  // side of the square the icon fits
    ImVec2 At(float x, float y) const { return {centre.x + x * s, centre.y + y * s}; }
};

Frame Square(UiRect r) {
    return {{r.x + r.w / 2, r.y + r.h / 2}, std::min(r.w, r.h)};
}

// The image's colour fills only the disc behind the head, while its alpha applies to each part.
// Later shapes cover earlier ones, so the order of the calls matters.
void Face(ImDrawList& l, Frame f, glm::vec4 c, bool guard) {
    float alpha = c.a;
    ImU32 skin = Colour({0.96f, 0.8f, 0.66f, alpha});
    ImU32 ink = Colour({0.15f, 0.12f, 0.12f, alpha});
    l.AddCircleFilled(f.centre, f.s * 0.5f, Colour(c), 48);
    l.AddCircleFilled(f.At(0, 0.04f), f.s * 0.34f, skin, 40);
    if (guard) {
        // A peaked cap with a dark visor, a stern brow and a flat mouth.
        ImU32 cap = Colour({0.16f, 0.2f, 0.32f, alpha});
        l.AddRectFilled(f.At(-0.3f, -0.33f), f.At(0.3f, -0.13f), cap, f.s * 0.08f, ImDrawFlags_RoundCornersTop);
        // The visor starts a little above the cap's lower edge, so no skin shows between them.
        l.AddRectFilled(f.At(-0.36f, -0.15f), f.At(0.36f, -0.08f), Colour({0.05f, 0.05f, 0.08f, alpha}), f.s * 0.03f);
        // The brows drop towards the nose, since y grows downwards.
        l.AddLine(f.At(-0.2f, 0.0f), f.At(-0.06f, 0.04f), ink, f.s * 0.035f);
        l.AddLine(f.At(0.2f, 0.0f), f.At(0.06f, 0.04f), ink, f.s * 0.035f);
        l.AddCircleFilled(f.At(-0.12f, 0.09f), f.s * 0.035f, ink, 12);
        l.AddCircleFilled(f.At(0.12f, 0.09f), f.s * 0.035f, ink, 12);
        l.AddLine(f.At(-0.1f, 0.24f), f.At(0.1f, 0.24f), ink, f.s * 0.03f);
        return;
    }
    // Tousled hair, round eyes, a smile.
    ImU32 hair = Colour({0.42f, 0.26f, 0.14f, alpha});
    // With y down, angles from just past pi to just short of two pi pass over the top of the head.
    // The convex fill closes the arc with a straight chord, which makes the hairline.
    l.PathArcTo(f.At(0, 0.0f), f.s * 0.35f, 3.35f, 6.07f, 24);
    l.PathFillConvex(hair);
    l.AddCircleFilled(f.At(-0.2f, -0.16f), f.s * 0.09f, hair, 16);
    l.AddCircleFilled(f.At(0.05f, -0.26f), f.s * 0.1f, hair, 16);
    l.AddCircleFilled(f.At(-0.12f, 0.06f), f.s * 0.04f, ink, 12);
    l.AddCircleFilled(f.At(0.12f, 0.06f), f.s * 0.04f, ink, 12);
    // This arc passes through the lowest point of its circle, so the corners of the mouth turn up.
    // The stroke's flags of 0 leave it open; closing it would draw a line across the smile.
    l.PathArcTo(f.At(0, 0.12f), f.s * 0.13f, 0.5f, 2.64f, 16);
    l.PathStroke(ink, 0, f.s * 0.035f);
}

void Key(ImDrawList& l, Frame f, ImU32 c) {
    float t = f.s * 0.09f;
    l.AddCircle(f.At(-0.22f, 0), f.s * 0.16f, c, 32, t);
    // The shaft starts where the ring ends: -0.22 + 0.16 = -0.06.
    l.AddLine(f.At(-0.06f, 0), f.At(0.38f, 0), c, t);
    l.AddLine(f.At(0.22f, 0), f.At(0.22f, 0.16f), c, t);
    l.AddLine(f.At(0.34f, 0), f.At(0.34f, 0.13f), c, t);
}

void Lock(ImDrawList& l, Frame f, glm::vec4 c) {
    // The shackle: up the left leg, over the top, down the right.
    l.PathLineTo(f.At(-0.18f, 0.0f));
    // The arc begins at (-0.18, -0.1), straight above the leg's foot, so the path joins them
    // without a slant.
    l.PathArcTo(f.At(0, -0.1f), f.s * 0.18f, 3.14159f, 6.28318f, 20);
    l.PathLineTo(f.At(0.18f, 0.0f));
    l.PathStroke(Colour(c), 0, f.s * 0.08f);
    // Drawn after the shackle so that the body covers its feet.
    l.AddRectFilled(f.At(-0.3f, -0.02f), f.At(0.3f, 0.38f), Colour(c), f.s * 0.06f);
    ImU32 hole = Colour(Contrast(c));
    l.AddCircleFilled(f.At(0, 0.13f), f.s * 0.06f, hole, 12);
    l.AddRectFilled(f.At(-0.025f, 0.13f), f.At(0.025f, 0.27f), hole);
}

void Info(ImDrawList& l, Frame f, glm::vec4 c) {
    l.AddCircleFilled(f.centre, f.s * 0.45f, Colour(c), 40);
    ImU32 mark = Colour(Contrast(c));
    l.AddCircleFilled(f.At(0, -0.22f), f.s * 0.065f, mark, 16);
    l.AddRectFilled(f.At(-0.055f, -0.1f), f.At(0.055f, 0.27f), mark, f.s * 0.02f);
}

}  // namespace

// Names must match exactly. The plain and rounded rectangles fill r, whatever its proportions; the
// other sprites keep to the centred square, so a wide rectangle doesn't stretch them.
void DrawSprite(ImDrawList& l, const std::string& sprite, UiRect r, glm::vec4 colour) {
    ImU32 c = Colour(colour);
    ImVec2 lo{r.x, r.y}, hi{r.x + r.w, r.y + r.h};
    Frame f = Square(r);
    float t = f.s * 0.1f;
    if (sprite == "rounded") {
        l.AddRectFilled(lo, hi, c, std::min(r.w, r.h) * 0.25f);
    } else if (sprite == "circle") {
        l.AddCircleFilled(f.centre, f.s / 2, c, 48);
    } else if (sprite == "face-player" || sprite == "face-guard") {
        Face(l, f, colour, sprite == "face-guard");
    } else if (sprite == "key") {
        Key(l, f, c);
    } else if (sprite == "pause") {
        l.AddRectFilled(f.At(-0.25f, -0.3f), f.At(-0.07f, 0.3f), c, f.s * 0.04f);
        l.AddRectFilled(f.At(0.07f, -0.3f), f.At(0.25f, 0.3f), c, f.s * 0.04f);
    } else if (sprite == "info") {
        Info(l, f, colour);
    } else if (sprite == "lock") {
        Lock(l, f, colour);
    } else if (sprite == "back") {
        l.AddTriangleFilled(f.At(-0.34f, 0), f.At(-0.04f, -0.28f), f.At(-0.04f, 0.28f), c);
        // The shaft starts inside the arrowhead, at -0.08 against its base at -0.04, so no seam
        // shows between them.
        l.AddRectFilled(f.At(-0.08f, -0.09f), f.At(0.32f, 0.09f), c, f.s * 0.03f);
    } else if (sprite == "play") {
        l.AddTriangleFilled(f.At(-0.2f, -0.3f), f.At(0.3f, 0), f.At(-0.2f, 0.3f), c);
    } else if (sprite == "close") {
        l.AddLine(f.At(-0.27f, -0.27f), f.At(0.27f, 0.27f), c, t);
        l.AddLine(f.At(0.27f, -0.27f), f.At(-0.27f, 0.27f), c, t);
    } else {
        // "" and any name without a shape of its own: the plain rectangle.
        l.AddRectFilled(lo, hi, c);
    }
}

} // namespace engine
