// The UI's sprite catalogue and the engine's own shapes and icons.
#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace engine::sprites {

namespace {

// Keeps one list of named drawing functions and paints UI shapes with them on ImGui draw lists.
// Catalogue builds the list on first use, Add replaces or appends entries, and Draw looks a name
// up through Find, falling back to the first entry. Icon drawings get a centred square from Square
// and place their points in shares of its side, so they scale with the rectangle and keep their
// proportions.
ImU32 Colour(glm::vec4 c) {
    // IM_COL32 only shifts and combines the values, so a red of 2 would become 510 and spill into
    // the next channel.
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    return IM_COL32(std::lround(c.r * 255), std::lround(c.g * 255), std::lround(c.b * 255), std::lround(c.a * 255));
}

void Lock(ImDrawList& l, Frame f, glm::vec4 c) {
    // The shackle: up the left leg, over the top, down the right.
    l.PathLineTo(f.At(-0.18f, 0.0f));
    // Y points down, so the sweep from pi to 2 pi passes over the top. It starts at (-0.18, -0.1),
    // straight above the foot of the left leg.
    l.PathArcTo(f.At(0, -0.1f), f.s * 0.18f, 3.14159f, 6.28318f, 20);
    l.PathLineTo(f.At(0.18f, 0.0f));
    // Stroked before the body is filled: the body's top edge at -0.02 then covers the leg ends at
    // 0.
    l.PathStroke(Colour(c), 0, f.s * 0.08f);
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

struct Entry {
    std::string name;
    Drawing draw;
};

std::vector<Entry>& Catalogue() {
    // Built on the first call, so Add works even during another file's static initialisation,
    // whatever the order.
    static std::vector<Entry> entries = [] {
        std::vector<Entry> e;
        // Must stay the first entry: Draw uses front() for unknown names.
        e.push_back({"", [](ImDrawList& l, UiRect r, glm::vec4 c) {
                         l.AddRectFilled({r.x, r.y}, {r.x + r.w, r.y + r.h}, Colour(c));
                     }});
        e.push_back({"rounded", [](ImDrawList& l, UiRect r, glm::vec4 c) {
                         // The corner radius is a quarter of the shorter side: 20 for a 200x80
                         // rectangle.
                         l.AddRectFilled({r.x, r.y}, {r.x + r.w, r.y + r.h}, Colour(c), std::min(r.w, r.h) * 0.25f);
                     }});
        e.push_back({"circle", [](ImDrawList& l, UiRect r, glm::vec4 c) {
                         Frame f = Square(r);
                         l.AddCircleFilled(f.centre, f.s / 2, Colour(c), 48);
                     }});
        e.push_back({"pause", [](ImDrawList& l, UiRect r, glm::vec4 colour) {
                         Frame f = Square(r);
                         ImU32 c = Colour(colour);
                         l.AddRectFilled(f.At(-0.25f, -0.3f), f.At(-0.07f, 0.3f), c, f.s * 0.04f);
                         l.AddRectFilled(f.At(0.07f, -0.3f), f.At(0.25f, 0.3f), c, f.s * 0.04f);
                     }});
        e.push_back({"info", [](ImDrawList& l, UiRect r, glm::vec4 c) { Info(l, Square(r), c); }});
        e.push_back({"lock", [](ImDrawList& l, UiRect r, glm::vec4 c) { Lock(l, Square(r), c); }});
        e.push_back({"back", [](ImDrawList& l, UiRect r, glm::vec4 colour) {
                         Frame f = Square(r);
                         ImU32 c = Colour(colour);
                         l.AddTriangleFilled(f.At(-0.34f, 0), f.At(-0.04f, -0.28f), f.At(-0.04f, 0.28f), c);
                         // The shaft starts at -0.08, inside the head whose base is at -0.04, so
                         // no gap shows between them.
                         l.AddRectFilled(f.At(-0.08f, -0.09f), f.At(0.32f, 0.09f), c, f.s * 0.03f);
                     }});
        e.push_back({"play", [](ImDrawList& l, UiRect r, glm::vec4 c) {
                         Frame f = Square(r);
                         l.AddTriangleFilled(f.At(-0.2f, -0.3f), f.At(0.3f, 0), f.At(-0.2f, 0.3f), Colour(c));
                     }});
        e.push_back({"close", [](ImDrawList& l, UiRect r, glm::vec4 colour) {
                         Frame f = Square(r);
                         ImU32 c = Colour(colour);
                         float t = f.s * 0.1f;
                         l.AddLine(f.At(-0.27f, -0.27f), f.At(0.27f, 0.27f), c, t);
                         l.AddLine(f.At(0.27f, -0.27f), f.At(-0.27f, 0.27f), c, t);
                     }});
        return e;
    }();
    return entries;
}

// The result points into the catalogue's vector, so an Add that appends may invalidate it; use it
// at once and don't store it.
const Entry* Find(std::string_view name) {
    for (const Entry& e : Catalogue()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

}  // namespace

void Add(std::string name, Drawing draw) {
    // Draw calls the function without a null check, so a null one must not get in.
    if (!draw) return;
    for (Entry& e : Catalogue()) {
        if (e.name == name) {
            // Replaced in place, so the entry keeps its position in Names() and a new "" drawing
            // remains the fallback.
            e.draw = draw;
            return;
        }
    }
    Catalogue().push_back({std::move(name), draw});
}

bool Has(std::string_view name) { return Find(name) != nullptr; }

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Entry& e : Catalogue()) names.push_back(e.name);
    return names;
}

void Draw(ImDrawList& list, std::string_view name, UiRect rect, glm::vec4 colour) {
    const Entry* e = Find(name);
    (e ? e : &Catalogue().front())->draw(list, rect, colour);
}

unsigned int Packed(glm::vec4 colour) { return Colour(colour); }

// The largest square centred in the rectangle: for 200x80 at (0,0) the centre is (100,40) and the
// side 80, so At(0.5, 0) is (140,40).
Frame Square(UiRect r) { return {{r.x + r.w / 2, r.y + r.h / 2}, std::min(r.w, r.h)}; }

// White on dark colours, near black on light ones: the marks inside a filled sprite.
glm::vec4 Contrast(glm::vec4 c) {
    // The weights add up to 1. Pure yellow gives 0.89 and gets a dark mark, pure red gives 0.3 and
    // gets a white one; alpha is kept so the mark fades with its shape.
    float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return luma > 0.55f ? glm::vec4(0.1f, 0.1f, 0.13f, c.a) : glm::vec4(1, 1, 1, c.a);
}

}  // namespace engine::sprites
