// A line of UI text, drawn in its rectangle. Disabling the component hides it.
#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Text : public Behaviour {
public:
    static bool IsAlign(std::string_view align) { return align == "left" || align == "center" || align == "right"; }

    std::string text;
    float size = 32;  // reference pixels
    glm::vec4 color{1, 1, 1, 1};
    std::string align = "left";  // "left", "center" or "right"
};

}  // namespace engine
