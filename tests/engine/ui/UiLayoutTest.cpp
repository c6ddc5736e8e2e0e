// Layout of canvases across window sizes, what counts as UI, draw order and hit testing.
#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace {

using engine::Button;
using engine::Image;
using engine::UiRect;
using uitest::UiFixture;

// Lays out small canvases at chosen window sizes and compares the resulting rectangles, their
// order and the button found under a point with values worked out by hand. Most tests build
// objects through the fixture's Rect and then call LayoutUi with a window size. HitTestButton and
// ButtonCenter take no size, so tests that depend on one set it on Input first. The last two tests
// need no fixture.
struct Window {
    const char* name;
    glm::vec2 pixels;
    float scale;  // window pixels per reference pixel
};

// The scale is the smaller of width / 1280 and height / 720. For 720x1280 that is min(0.5625,
// 1.78) = 0.5625, and for 2560x1080 it is min(2, 1.5) = 1.5.
const Window kWindows[] = {
    {"1280x720", {1280, 720}, 1.0f},        {"1920x1080", {1920, 1080}, 1.5f},
    {"640x360", {640, 360}, 0.5f},          {"tall phone 720x1280", {720, 1280}, 0.5625f},
    {"wide 2560x1080", {2560, 1080}, 1.5f},
};

// Allows a thousandth of a pixel for float rounding in the scaled values.
void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.w, w, 1e-3f);
    EXPECT_NEAR(r.h, h, 1e-3f);
}

class UiLayoutTest : public UiFixture {};

TEST_F(UiLayoutTest, AnchoredRectsFollowTheWindowAtEverySize) {
    // Pause button 20 px in from the top-right corner; a centred panel; a bar along the bottom.
    auto& pause = Rect("Pause", {1, 0}, {1, 0}, {-20, 20}, {88, 88});
    pause.AddComponent<Image>();
    pause.AddComponent<Button>();
    auto& panel = Rect("Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    panel.AddComponent<Image>();
    auto& bar = Rect("Bar", {0, 1}, {0.5f, 1}, {0, 0}, {0, 40});
    // With the anchors at the left and right edges, size.x is added to the span between them, so a
    // width of 0 means exactly the window's width.
    bar.GetComponent<engine::RectTransform>()->anchorMax = {1, 1};
    bar.AddComponent<Image>();

    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.name);
        EXPECT_FLOAT_EQ(engine::UiScale(w.pixels).x, w.scale);
        auto layout = engine::LayoutUi(scene, w.pixels);
        const float s = w.scale;

        ASSERT_NE(Find(layout, pause), nullptr);
        // At 1920x1080 the scale is 1.5: x = 1920 - 108 * 1.5 = 1758, y = 30, and the sides are
        // 132.
        ExpectRect(Find(layout, pause)->rect, w.pixels.x - (20 + 88) * s, 20 * s, 88 * s, 88 * s);
        ASSERT_NE(Find(layout, panel), nullptr);
        ExpectRect(Find(layout, panel)->rect, w.pixels.x / 2 - 200 * s, w.pixels.y / 2 - 100 * s, 400 * s, 200 * s);
        ASSERT_NE(Find(layout, bar), nullptr);
        ExpectRect(Find(layout, bar)->rect, 0, w.pixels.y - 40 * s, w.pixels.x, 40 * s);

        // The hit test reads the window size from Input, so it must match the size the layout
        // above was made for.
        engine::Input::SetScreenSize(w.pixels);
        glm::vec2 inside = Find(layout, pause)->rect.center();
        EXPECT_EQ(engine::HitTestButton(scene, inside), pause.GetComponent<Button>());
        // The button reaches 44 reference pixels from its centre, so 50 is just past its left
        // edge.
        EXPECT_EQ(engine::HitTestButton(scene, {inside.x - 50 * s, inside.y}), nullptr) << "left of the button";
    }
}

TEST_F(UiLayoutTest, ObjectWithoutRectTransformFillsItsParent) {
    auto& panel = Rect("Panel", {0, 0}, {0, 0}, {100, 50}, {300, 200});
    auto& fill = scene.CreateObject("Fill", &panel);
    fill.AddComponent<Image>();
    auto& label = Rect("Label", {1, 1}, {1, 1}, {0, 0}, {100, 20}, &fill);
    label.AddComponent<engine::Text>();

    auto layout = engine::LayoutUi(scene, {1920, 1080});
    ASSERT_NE(Find(layout, fill), nullptr);
    // The panel's rectangle at scale 1.5: 100, 50, 300, 200 become 150, 75, 450, 300.
    ExpectRect(Find(layout, fill)->rect, 150, 75, 450, 300);
    ASSERT_NE(Find(layout, label), nullptr);
    // The label hangs from the bottom-right corner of that area: x = 150 + 450 - 150 = 450 and y =
    // 75 + 300 - 30 = 345.
    ExpectRect(Find(layout, label)->rect, 450, 345, 150, 30);
    // The panel has no image, text or button, so it gets no element of its own, yet it still
    // places its children.
    EXPECT_EQ(Find(layout, panel), nullptr) << "nothing to show";
}

TEST_F(UiLayoutTest, CanvasSpansTheWholeWindow) {
    canvas->AddComponent<Image>();
    auto layout = engine::LayoutUi(scene, {720, 1280});
    ASSERT_EQ(layout.size(), 1u);
    // The canvas takes the window's own shape. Keeping the reference shape at this width would
    // give a height of only 405.
    ExpectRect(layout[0].rect, 0, 0, 720, 1280);
}

TEST_F(UiLayoutTest, OnlyActiveObjectsUnderAnEnabledCanvasAreUi) {
    auto& loose = scene.CreateObject("NotUnderCanvas");
    loose.AddComponent<Image>();
    auto& hidden = Rect("Hidden", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    hidden.AddComponent<Image>();
    auto& child = Rect("ChildOfHidden", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, &hidden);
    child.AddComponent<Image>();
    auto& shown = Rect("Shown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    shown.AddComponent<Image>();
    // The child is still active itself, but an inactive parent hides everything below it.
    hidden.SetActive(false);

    auto layout = engine::LayoutUi(scene, {1280, 720});
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(layout[0].object, &shown);

    // Turning off the Canvas component is enough to empty the layout, though its object stays
    // active.
    canvas->GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_TRUE(engine::LayoutUi(scene, {1280, 720}).empty());
}

TEST_F(UiLayoutTest, DisabledImageAndTextAreLeftOut) {
    auto& lock = Rect("Lock", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {88, 88});
    auto& image = lock.AddComponent<Image>();
    auto& label = Rect("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {88, 88});
    auto& text = label.AddComponent<engine::Text>();
    image.SetEnabled(false);
    text.SetEnabled(false);
    EXPECT_TRUE(engine::LayoutUi(scene, {1280, 720}).empty());
}

TEST_F(UiLayoutTest, DrawOrderIsCanvasSortOrderThenParentBeforeChildren) {
    auto& back = Rect("Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    back.AddComponent<Image>();
    auto& backChild = Rect("BackChild", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, &back);
    backChild.AddComponent<Image>();
    auto& front = Rect("Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    front.AddComponent<Image>();

    // Made later but sorted behind the first canvas.
    auto& under = scene.CreateObject("Under");
    under.AddComponent<engine::Canvas>().sortOrder = -1;
    under.AddComponent<Image>();

    auto layout = engine::LayoutUi(scene, {1280, 720});
    // Later elements are drawn over earlier ones, so the index in the list is the depth. BackChild
    // comes before Front because a parent's whole branch is finished before its next sibling.
    ASSERT_EQ(layout.size(), 4u);
    EXPECT_EQ(layout[0].object, &under);
    EXPECT_EQ(layout[1].object, &back);
    EXPECT_EQ(layout[2].object, &backChild);
    EXPECT_EQ(layout[3].object, &front);
}

TEST_F(UiLayoutTest, TopmostImageDecidesWhichButtonAPressReaches) {
    auto& level = Rect("Level1", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    level.AddComponent<Image>();
    auto& levelButton = level.AddComponent<Button>();
    // Its icon and label lie on top of it and pass presses to it.
    auto& icon = Rect("Icon", {0, 0.5f}, {0, 0.5f}, {10, 0}, {40, 40}, &level);
    icon.AddComponent<Image>();
    auto& label = scene.CreateObject("Label", &level);
    label.AddComponent<engine::Text>();
    // The button spans x 540 to 740. The icon starts 10 inside its left edge and is 40 wide, so it
    // covers 550 to 590, and this point at x = 560 lies on it.
    const glm::vec2 iconPoint{640 - 100 + 20, 360};
    // Covered by the label, which has no RectTransform and so fills the button.
    const glm::vec2 middle{640, 360};

    EXPECT_EQ(engine::HitTestButton(scene, iconPoint), &levelButton);
    EXPECT_EQ(engine::HitTestButton(scene, middle), &levelButton);

    // A lock image over the button, as a sibling in front, keeps presses off it until hidden.
    auto& lock = Rect("Lock", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto& lockImage = lock.AddComponent<Image>();
    // The lock is not a child of the button, so the press stops at its image instead of passing to
    // the button behind.
    EXPECT_EQ(engine::HitTestButton(scene, middle), nullptr);
    lockImage.SetEnabled(false);
    EXPECT_EQ(engine::HitTestButton(scene, middle), &levelButton);

    levelButton.SetEnabled(false);
    EXPECT_EQ(engine::HitTestButton(scene, middle), nullptr);
}

TEST_F(UiLayoutTest, ButtonCenterIsInWindowPixels) {
    engine::Input::SetScreenSize({1920, 1080});
    auto& play = Rect("Play", {0, 1}, {0, 1}, {20, -20}, {100, 100});
    play.AddComponent<Button>();
    auto center = engine::ButtonCenter(scene, play);
    ASSERT_TRUE(center.has_value());
    EXPECT_NEAR(center->x, (20 + 50) * 1.5f, 1e-3f);
    // The anchor is the bottom-left corner and y grows downwards, so the negative pos.y lifts the
    // button: 1080 - 70 * 1.5 = 975.
    EXPECT_NEAR(center->y, 1080 - (20 + 50) * 1.5f, 1e-3f);

    // An inactive button has no place in the layout, so there is no centre to return.
    play.SetActive(false);
    EXPECT_FALSE(engine::ButtonCenter(scene, play).has_value());
}

// The left and top edges are inside, the right and bottom ones are not. A point on the shared edge
// at x = 100 therefore belongs to the right rectangle alone.
TEST(UiRectTest, EdgesBelongToOneRectOnly) {
    UiRect left{0, 0, 100, 50};
    UiRect right{100, 0, 100, 50};
    EXPECT_TRUE(left.Contains({0, 0}));
    EXPECT_FALSE(left.Contains({100, 10}));
    EXPECT_TRUE(right.Contains({100, 10}));
    EXPECT_FALSE(left.Contains({50, 50}));
    EXPECT_FALSE(left.Contains({-0.5f, 10}));
}

TEST(UiScaleTest, EmptyWindowLaysOutNothing) {
    engine::Engine engine;
    auto& scene = engine.StartEmptyScene();
    scene.CreateObject("Canvas").AddComponent<engine::Canvas>();
    scene.Find("Canvas")->AddComponent<Image>();
    EXPECT_TRUE(engine::LayoutUi(scene, {0, 0}).empty());
    // The same scene gives one element in a real window, which proves that the empty result came
    // from the zero size.
    EXPECT_EQ(engine::LayoutUi(scene, {1280, 720}).size(), 1u);
}

}  // namespace
