// Where a UI object sits inside its parent's rectangle, in reference pixels of the
// 1280x720 frame (see UiLayout.h for how that frame meets the window).
//
// Coordinates are y down with (0,0) at the top-left corner, for anchors and pivot alike.
//   - anchorMin and anchorMax (0..1 of the parent's rectangle) mark the anchor span. When
//     they meet, the object keeps its size wherever the parent grows; when they differ, the
//     object stretches with the span.
//   - size is added to the anchor span: the whole width and height when the anchors meet,
//     a margin (negative to inset) when they stretch.
//   - pivot (0..1 of the object's own rectangle) is the point placed at the anchor point
//     plus pos; the anchor point lies at the same share (pivot) of the anchor span.
// Example: anchors (1,0)-(1,0), pivot (1,0), pos (-20,20), size (88,88) puts an 88-pixel
// button 20 pixels in from the top-right corner.
// A UI object without a RectTransform fills its parent's rectangle.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 pos{0, 0};
    glm::vec2 size{100, 100};
};

}  // namespace engine
