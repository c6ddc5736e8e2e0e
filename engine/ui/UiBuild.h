// Helpers for UI built in code (the dialogue box, the advertisement overlay): a rectangle and
// a text on an object, set in one call.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

class GameObject;

// Anchors and pivot 0..1 of the parent (y down), pos and size in reference pixels.
RectTransform& Place(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos,
                     glm::vec2 size);
Text& AddText(GameObject& object, std::string text, float size, glm::vec4 colour, std::string align);

}  // namespace engine
