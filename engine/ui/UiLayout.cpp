// Layout of the canvases into window rectangles, and hit testing on the result.
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

namespace {

// Turns a scene's canvases into a back-to-front list of window rectangles and finds the button
// under a point. LayoutUi derives the frame from the window size, RootCanvases picks and orders
// the roots, and LayoutTree walks each tree parent first, working in reference pixels and scaling
// only the rectangles it outputs. HitTestButton reads the list from its end, so what is drawn last
// is tested first. The layout is computed anew on each call.
bool HasCanvasAbove(const GameObject& object) {
    for (GameObject* p = object.parent(); p; p = p->parent()) {
        if (p->GetComponent<Canvas>()) return true;
    }
    return false;
}

bool Shown(const GameObject& object) {
    if (object.destroyed() || !object.activeInHierarchy()) return false;
    auto* canvas = object.GetComponent<Canvas>();
    return !canvas || canvas->enabled();
}

// In reference pixels; see RectTransform.h for what the fields mean.
UiRect RectInParent(const GameObject& object, const UiRect& parent) {
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return parent;
    glm::vec2 origin{parent.x, parent.y};
    glm::vec2 extent{parent.w, parent.h};
    glm::vec2 spanMin = origin + rt->anchorMin * extent;
    glm::vec2 spanMax = origin + rt->anchorMax * extent;
    glm::vec2 size = (spanMax - spanMin) + rt->size;
    // With both anchors (1,0), pivot (1,0), pos (-20,20) and size (88,88) in a 1280x720 parent,
    // the span is zero, the pivot point is (1260,20) and the top-left corner (1172,20).
    glm::vec2 pivotPoint = spanMin + (spanMax - spanMin) * rt->pivot + rt->pos;
    glm::vec2 topLeft = pivotPoint - rt->pivot * size;
    return {topLeft.x, topLeft.y, size.x, size.y};
}

UiRect ToWindow(const UiRect& r, float scale) { return {r.x * scale, r.y * scale, r.w * scale, r.h * scale}; }

void AddElement(GameObject& object, const UiRect& reference, float scale, std::vector<UiElement>& out) {
    UiElement e;
    e.object = &object;
    e.rect = ToWindow(reference, scale);
    if (auto* image = object.GetComponent<Image>(); image && image->enabled()) e.image = image;
    if (auto* text = object.GetComponent<Text>(); text && text->enabled()) e.text = text;
    e.button = object.GetComponent<Button>();
    if (!e.image && !e.text && !e.button) return;
    e.pressed = e.button && e.button->pressed();
    out.push_back(e);
}

void LayoutTree(GameObject& object, const UiRect& reference, float scale, std::vector<UiElement>& out) {
    // An object with nothing to show adds no element, but its children are still laid out inside
    // its rectangle.
    AddElement(object, reference, scale, out);
    for (GameObject* child : object.children()) {
        // Skipping the call drops the child's whole subtree, not just the child.
        if (!Shown(*child)) continue;
        LayoutTree(*child, RectInParent(*child, reference), scale, out);
    }
}

std::vector<GameObject*> RootCanvases(const Scene& scene) {
    std::vector<GameObject*> roots;
    for (GameObject* object : scene.HierarchyOrder()) {
        if (!object->GetComponent<Canvas>()) continue;
        if (!Shown(*object)) continue;
        // A nested canvas is already laid out within its root's tree; listing it here too would
        // produce its elements twice.
        if (HasCanvasAbove(*object)) continue;
        roots.push_back(object);
    }
    // Stable, so canvases of equal sortOrder keep their hierarchy order.
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        return a->GetComponent<Canvas>()->sortOrder < b->GetComponent<Canvas>()->sortOrder;
    });
    return roots;
}

// The button a press on this element reaches: its own, or the nearest one above it.
Button* ButtonOf(GameObject& object) {
    for (GameObject* o = &object; o; o = o->parent()) {
        if (auto* button = o->GetComponent<Button>()) {
            // A disabled button ends the search, so the press does not pass to a button further
            // up.
            if (!button->enabled() || !o->activeInHierarchy()) return nullptr;
            return button;
        }
        // Tested after the object's own button, so a button on the canvas itself still counts.
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

// Half-open edges give a point on the border between two adjoining rectangles to just one of them.
bool UiRect::Contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }

glm::vec2 UiScale(glm::vec2 screenPixels) {
    // Written as a negated test so that NaN sizes also give 0, for which LayoutUi returns an empty
    // list.
    if (!(screenPixels.x > 0 && screenPixels.y > 0)) return glm::vec2(0);
    float scale = std::min(screenPixels.x / kUiReferenceSize.x, screenPixels.y / kUiReferenceSize.y);
    return glm::vec2(scale);
}

std::vector<UiElement> LayoutUi(const Scene& scene, glm::vec2 screenPixels) {
    std::vector<UiElement> out;
    float scale = UiScale(screenPixels).x;
    if (scale <= 0) return out;
    // A 1600x1200 window has scale 1.25, so the frame is 1280x960 reference pixels.
    UiRect frame{0, 0, screenPixels.x / scale, screenPixels.y / scale};
    for (GameObject* canvas : RootCanvases(scene)) LayoutTree(*canvas, frame, scale, out);
    return out;
}

Button* HitTestButton(const std::vector<UiElement>& layout, glm::vec2 point) {
    for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
        if (!it->image && !it->button) continue;
        if (!it->rect.Contains(point)) continue;
        // The first element hit decides, even when the answer is null; that is how a panel blocks
        // buttons behind it.
        return ButtonOf(*it->object);
    }
    return nullptr;
}

Button* HitTestButton(const Scene& scene, glm::vec2 point) {
    return HitTestButton(LayoutUi(scene, Input::screenSize()), point);
}

std::optional<glm::vec2> ButtonCenter(const Scene& scene, const GameObject& object) {
    for (auto& e : LayoutUi(scene, Input::screenSize())) {
        if (e.object == &object) return e.rect.center();
    }
    return std::nullopt;
}

}  // namespace engine
