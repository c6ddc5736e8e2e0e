// RectTransform registration.
#include "engine/ui/RectTransform.h"

#include "engine/core/Registry.h"

namespace engine {

// Registers the five layout values as plain fields for scene data; no range is checked here, so
// anchors outside 0..1 are not refused.
TIPTOE_REGISTER(RectTransform) {
    registry.Type<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("pos", &RectTransform::pos)
        .Field("size", &RectTransform::size);
}

}  // namespace engine
