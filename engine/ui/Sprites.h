// The UI's procedural sprites by name: each draws on an ImGui draw list (no GL) in a colour,
// within a rectangle. "" is a plain rectangle; the engine's shapes and icons ("rounded",
// "circle", "pause", "info", "lock", "back", "play", "close") are there from the start, and a
// game adds its own (portraits, items) when its module loads. An Image's sprite must name one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <glm/glm.hpp>

#include "engine/ui/UiLayout.h"

namespace engine::sprites {

using Drawing = void (*)(ImDrawList& list, UiRect rect, glm::vec4 colour);

// Adds a sprite, or replaces the drawing of one of that name.
void Add(std::string name, Drawing draw);
bool Has(std::string_view name);
// Every name, "" first, then in the order they were added.
std::vector<std::string> Names();
// An unknown name draws as "".
void Draw(ImDrawList& list, std::string_view name, UiRect rect, glm::vec4 colour);

// Helpers for drawings: a colour as ImGui packs it, white or near black to mark on it, and
// the square a drawing fits, centred in its rectangle, with points in parts of its side.
unsigned int Packed(glm::vec4 colour);
glm::vec4 Contrast(glm::vec4 colour);
struct Frame {
    ImVec2 centre;
    float s;  // side
    ImVec2 At(float x, float y) const { return {centre.x + x * s, centre.y + y * s}; }
};
Frame Square(UiRect rect);

}  // namespace engine::sprites
