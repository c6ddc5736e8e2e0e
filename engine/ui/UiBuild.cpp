// UI built in code.
#include "engine/ui/UiBuild.h"

#include "engine/core/GameObject.h"

namespace engine {

// Adds a RectTransform or Text to an object, fills it in and returns it for further changes.
// AddText assigns align directly, so the check made on scene data does not run and callers must
// pass a valid word.
RectTransform& Place(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos,
                     glm::vec2 size) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.pos = pos;
    rect.size = size;
    return rect;
}

Text& AddText(GameObject& object, std::string text, float size, glm::vec4 colour, std::string align) {
    auto& t = object.AddComponent<Text>();
    t.text = std::move(text);
    t.size = size;
    t.color = colour;
    t.align = std::move(align);
    return t;
}

}  // namespace engine
