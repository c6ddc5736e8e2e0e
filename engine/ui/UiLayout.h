// The UI: canvases of images, texts and buttons, laid out in a 1280x720 reference frame that
// scales to the window. This module places and hit-tests them; the renderer draws what
// LayoutUi returns, back to front.
//
// The reference frame meets the window by one uniform scale, min(width/1280, height/720), so
// a reference pixel is as large on every screen along the tighter side. The canvas then
// spans the whole window: 1280x720 reference pixels on a 16:9 window, wider on a wide one
// (2560x1080: scale 1.5, about 1707x720), taller on a tall phone (720x1280: scale 0.5625,
// 1280x2276). Objects anchored to a corner follow that corner; centred ones stay centred.
//
// What is UI: objects under a root Canvas (a Canvas object with no Canvas above it), active
// in the hierarchy; the canvas itself spans the window. A disabled Canvas hides its whole
// tree. Canvases stack by sortOrder, then scene order; within a canvas a parent draws
// behind its children, and later siblings in front of earlier ones.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

inline constexpr glm::vec2 kUiReferenceSize{1280, 720};

// Window pixels, origin top-left, y down.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(glm::vec2 point) const;
    glm::vec2 center() const { return {x + w / 2, y + h / 2}; }
};

// One UI object that shows or acts. image and text are null when absent or disabled;
// button is set even when disabled (it then draws but does not act).
struct UiElement {
    GameObject* object = nullptr;
    UiRect rect;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    bool pressed = false;
};

// Back to front. Objects with neither an enabled Image or Text nor a Button are left out.
std::vector<UiElement> LayoutUi(const Scene& scene, glm::vec2 screenPixels);
// Window pixels per reference pixel, the same on both axes.
glm::vec2 UiScale(glm::vec2 screenPixels);

// The button a press at this point would take: the topmost element under the point that has
// an enabled Image or a Button decides. If it is (or lies inside) an active, enabled button,
// that button; otherwise none, so a panel in front keeps presses from buttons behind it.
// Texts do not catch presses. Uses Input::screenSize().
Button* HitTestButton(const Scene& scene, glm::vec2 point);
Button* HitTestButton(const std::vector<UiElement>& layout, glm::vec2 point);

// The centre of an object's rectangle in window pixels at Input::screenSize(); nothing when
// the object is not laid out as UI (inactive, not under a canvas, nothing to show).
std::optional<glm::vec2> ButtonCenter(const Scene& scene, const GameObject& object);

}  // namespace engine
