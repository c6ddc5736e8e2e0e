// The dialogue box through the real renderer (software GL under Xvfb): it sits along the bottom
// of the screen with its Continue button at the right and leaves the level visible above.
// Skipped when there is no display.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

namespace {

// Runs small dialogue scenes in an engine with a real window and judges the layout by the colour
// of single pixels. Each test loads its scene from JSON, runs one frame, then calls Shoot, which
// runs another and stores the picture that At reads. The points are fixed for a 1280 x 720
// picture, so a change to the strip's size or place means new points here. Colours are tested with
// wide margins, not exact values.
constexpr int kW = 1280, kH = 720;

struct Rgb {
    // Ints, so that sums of channels do not overflow a byte and the values print as numbers, not
    // characters.
    int r, g, b;
};

class FlowDialogueRenderedTest : public ::testing::Test {
protected:
    // The display is checked before the engine is made, since this engine opens a window. After a
    // skip or a failed ASSERT here the test body does not run but TearDown does, so TearDown has
    // to cope with an empty app.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        engine::Input::Reset();
        engine::EngineOptions options;
        options.headless = false;
        app = std::make_unique<engine::Engine>(options);
        render = app->Find<engine::RenderSystem>();
        ASSERT_TRUE(render && render->hasWindow());
        // Frames need not wait for the display's refresh.
        render->SetVsync(false);
    }
    void TearDown() override {
        app.reset();
        engine::Input::Reset();
    }

    // An ASSERT leaves only this function, not the test that called it. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, so that At does not index a picture of the wrong size.
    void Shoot() {
        app->RunFrame(1.0f / 60.0f);
        pixels = render->Capture(kW, kH);
        ASSERT_EQ(pixels.size(), size_t(kW) * kH * 4);
        // Screen points and pixels of the picture now count in the same units.
        engine::Input::SetScreenSize({kW, kH});
    }
    // The picture is stored row by row from the top, four bytes to a pixel, and the fourth is
    // dropped: (300, 170) starts at byte (170 * 1280 + 300) * 4 = 871600. x must lie in 0..kW-1
    // and y in 0..kH-1.
    Rgb At(int x, int y) const {
        size_t i = (size_t(y) * kW + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    std::unique_ptr<engine::Engine> app;
    // Borrowed from app, so it must not be used after TearDown resets app.
    engine::RenderSystem* render = nullptr;
    std::vector<uint8_t> pixels;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

TEST_F(FlowDialogueRenderedTest, BoxIsACompactStripAtTheTopWithContinueAtTheRight) {
    engine::SceneLoader loader(TIPTOE_ASSET_DIR "/prefabs");
    // The light background is what tells level from box: three channels near 0.9 add up to far
    // more than the 600 asked for below, the dark panel to less than 150.
    std::string text = R"({"name": "Box", "settings": {"background": [0.9, 0.9, 0.9]}, "objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Chart", "components": [{"type": "Flowchart", "blocks": [{"name": "Talk", "on": {"event": "start"},
          "commands": [{"say": {"who": "Guard", "text": "Halt! Who goes there? Step into the light."}}]}]}]}]})";
    app->StartScene(loader.LoadText(text, "box.json", 0));
    app->RunFrame(1.0f / 60.0f);
    ASSERT_NO_FATAL_FAILURE(Shoot());

    // The strip: 780 x 176 under the top edge, centred; Continue in its lower right corner.
    Rgb panel = At(300, 170);
    // The strip ends at y = 12 + 176 = 188, and this point is at 190, so even a slightly taller
    // box would fail. Across, the strip spans x = 250 to 1030.
    Rgb below = At(640, kH / 4 + 10);
    Rgb bottom = At(640, 560);
    Rgb button = At(996, 164);
    EXPECT_LT(panel.r + panel.g + panel.b, 150) << "dark strip at the top: " << panel;
    EXPECT_GT(below.r + below.g + below.b, 600) << "within a quarter of the height: " << below;
    EXPECT_GT(bottom.r + bottom.g + bottom.b, 600) << "the level stays visible below: " << bottom;
    EXPECT_GT(button.b, button.r + 80) << "blue Continue button: " << button;

    // The chart has a single say command, so continuing past it ends the block and closes the box.
    ASSERT_TRUE(engine::UiSystem::PressButton(*app->scene()->Find("DialogueContinue")));
    app->RunFrame(1.0f / 60.0f);
    ASSERT_NO_FATAL_FAILURE(Shoot());
    // The same pixel that was dark panel before must now show the background.
    Rgb after = At(300, 170);
    EXPECT_GT(after.r + after.g + after.b, 600) << "the box is gone: " << after;
}

TEST_F(FlowDialogueRenderedTest, MenuOptionsHangBelowTheStrip) {
    engine::SceneLoader loader(TIPTOE_ASSET_DIR "/prefabs");
    // Both options name the block they stand in, just to have a valid target; neither is chosen
    // here.
    std::string text = R"({"name": "Menu", "settings": {"background": [0.9, 0.9, 0.9]}, "objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Chart", "components": [{"type": "Flowchart", "blocks": [
          {"name": "Ask", "on": {"event": "start"}, "commands": [{"menu": {"who": "Player", "text": "Which way?",
             "options": [{"text": "Through the door", "block": "Ask"}, {"text": "Back to the hall", "block": "Ask"}]}}]}]}]}]})";
    app->StartScene(loader.LoadText(text, "menu.json", 0));
    app->RunFrame(1.0f / 60.0f);
    ASSERT_NO_FATAL_FAILURE(Shoot());

    auto first = engine::ButtonCenter(*app->scene(), *app->scene()->Find("DialogueOption1"));
    auto second = engine::ButtonCenter(*app->scene(), *app->scene()->Find("DialogueOption2"));
    // Both centres have to exist before they are dereferenced below. Their y grows downwards, so
    // the smaller one is higher up.
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->y, second->y) << "the first option on top";
    EXPECT_GT(first->y, 12 + 176) << "below the strip";
    // Left of the label, inside the button.
    Rgb option = At(int(first->x) - 340, int(first->y));
    EXPECT_GT(option.b, option.r + 80) << option;
    // The spot where the other test finds the Continue button. There blue leads red by more than
    // 80, here by less than 40, so a faint tint of the panel cannot pass for a button.
    Rgb continueSpot = At(996, 164);
    EXPECT_LT(continueSpot.b, continueSpot.r + 40) << "no Continue under a menu: " << continueSpot;
}

}  // namespace
