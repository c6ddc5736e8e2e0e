// Builds the overlay's objects and runs its countdown.
#include "engine/ads/AdOverlay.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace engine {

namespace {

// Assembles a full-screen advertisement from ordinary UI objects and keeps its close button locked
// until a countdown ends. Build hangs everything under one root object and puts the AdOverlay
// component there, with pointers to the three parts that change. Refresh, run once by Build and
// then from Update, works out the time left and sets those parts to match. A press on the button
// comes back through the registered Close operation, which checks the lock again and destroys the
// root.
const glm::vec4 kBackdrop{0.05f, 0.06f, 0.09f, 1.0f};
const glm::vec4 kPanel{0.98f, 0.82f, 0.28f, 1.0f};
const glm::vec4 kInk{0.12f, 0.1f, 0.08f, 1.0f};
const glm::vec4 kLight{0.92f, 0.92f, 0.95f, 1.0f};
constexpr float kLockedAlpha = 0.3f;

// A child with its rectangle; anchors, pivot and pos in the parent's reference pixels.
GameObject& MakeRect(Scene& scene, const char* name, GameObject& parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                     glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    GameObject& object = scene.CreateObject(name, &parent);
    Place(object, anchorMin, anchorMax, pivot, pos, size);
    return object;
}

Image& AddImage(GameObject& object, glm::vec4 color, const char* sprite = "") {
    auto& image = object.AddComponent<Image>();
    image.color = color;
    image.sprite = sprite;
    return image;
}

}  // namespace

// The type name and operation name registered here make up the "AdOverlay.Close" string that Build
// gives the button, so renaming either means changing both places.
TIPTOE_REGISTER(AdOverlay) {
    registry.Type<AdOverlay>("AdOverlay")
        .Field("kind", &AdOverlay::kind)
        .Field("lockSeconds", &AdOverlay::lockSeconds)
        .Operation("Close", &AdOverlay::Close);
}

AdOverlay& AdOverlay::Build(Scene& scene, AdKind adKind, float lock) {
    const glm::vec2 topLeft{0, 0}, topRight{1, 0}, centre{0.5f, 0.5f}, full{1, 1};
    GameObject& root = scene.CreateObject(kRootName);
    root.AddComponent<Canvas>().sortOrder = kSortOrder;

    // The backdrop is a button with nothing to do: taps on the ad never reach the world.
    GameObject& backdrop = MakeRect(scene, "AdBackdrop", root, topLeft, full, centre, {0, 0}, {0, 0});
    AddImage(backdrop, kBackdrop);
    backdrop.AddComponent<Button>();

    GameObject& panel = MakeRect(scene, "AdPanel", root, centre, centre, centre, {0, 0}, {760, 420});
    AddImage(panel, kPanel, "rounded");
    GameObject& title = MakeRect(scene, "AdTitle", panel, {0.5f, 0.3f}, {0.5f, 0.3f}, centre, {0, 0}, {700, 80});
    AddText(title, "Advertisement", 64, kInk, "center");
    GameObject& body = MakeRect(scene, "AdBody", panel, {0.5f, 0.65f}, {0.5f, 0.65f}, centre, {0, 0}, {700, 50});
    AddText(body, adKind == AdKind::RewardedVideo ? "Rewarded video" : "Interstitial", 36, kInk, "center");

    // Both rectangles hang from the top right corner by their own top right corners. The close
    // button covers 20 to 108 units in from the right edge, so the countdown, ending at 124,
    // leaves a gap of 16.
    GameObject& countdown = MakeRect(scene, "AdCountdown", root, topRight, topRight, topRight, {-124, 38}, {320, 48});
    GameObject& close = MakeRect(scene, kCloseButtonName, root, topRight, topRight, topRight, {-20, 20}, {88, 88});

    auto& overlay = root.AddComponent<AdOverlay>();
    overlay.kind = KindName(adKind);
    overlay.lockSeconds = lock;
    // The countdown is measured from this moment, so it has to be set before the Refresh below,
    // which would otherwise count from zero on the clock and could open the lock at once.
    overlay.m_shownAt = Time::unscaledTime();
    overlay.m_countdown = &AddText(countdown, "", 32, kLight, "right");
    overlay.m_closeImage = &AddImage(close, kLight, "close");
    overlay.m_closeButton = &close.AddComponent<Button>();
    overlay.m_closeButton->onClick.push_back(ButtonCall{&root, "AdOverlay.Close", ""});
    // Locked from the first frame: a press in the frame it appears must not close it.
    overlay.Refresh();
    return overlay;
}

bool AdOverlay::Showing(const Scene& scene) {
    for (auto* overlay : scene.FindComponents<AdOverlay>(true)) {
        // An overlay already marked destroyed may still be found; it does not count, so an ad just
        // closed does not hold back the next.
        if (!overlay->gameObject().destroyed()) return true;
    }
    return false;
}

std::string AdOverlay::KindName(AdKind adKind) {
    return adKind == AdKind::RewardedVideo ? "rewarded video" : "interstitial";
}

void AdOverlay::Close() {
    // Tested here as well as on the button, since a registered operation can be called without a
    // press.
    if (!closeable()) return;
    Destroy(&gameObject());
}

// Subtracts in double and narrows only the small difference, so a long session does not coarsen
// the countdown. The result goes below zero once the lock is over.
float AdOverlay::secondsLeft() const { return lockSeconds - static_cast<float>(Time::unscaledTime() - m_shownAt); }

void AdOverlay::Update() { Refresh(); }

// Sets all three parts from one reading of the clock, so text, button and image agree. The
// pointers are null unless Build made the overlay, hence the tests.
void AdOverlay::Refresh() {
    float left = secondsLeft();
    bool open = left <= 0;
    // Rounds up, so 4.2 seconds left reads "Close in 5" and 0.1 reads "Close in 1"; zero is never
    // shown, as the text is blank by then.
    if (m_countdown) m_countdown->text = open ? "" : "Close in " + std::to_string(static_cast<int>(std::ceil(left)));
    if (m_closeButton) m_closeButton->SetEnabled(open);
    if (m_closeImage) m_closeImage->color.a = open ? 1.0f : kLockedAlpha;
}

}  // namespace engine
