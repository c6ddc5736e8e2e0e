// Every procedural UI sprite draws its own shape, inside its rectangle, on a plain ImGui draw list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/render/UiRenderer.h"
#include "engine/ui/Image.h"

namespace {

// One ImGui frame: it readies the shared tessellation data the draw lists use.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {1280, 720};
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext(m_context);
    }

    // The vertices a sprite leaves on a fresh list: what it puts on screen.
    static std::vector<ImDrawVert> Draw(std::string_view sprite, engine::UiRect r) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        engine::DrawSprite(list, std::string(sprite), r, {0.2f, 0.6f, 0.9f, 1});
        return {list.VtxBuffer.begin(), list.VtxBuffer.end()};
    }

    static bool Same(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ImDrawVert& x, const ImDrawVert& y) {
            return x.pos.x == y.pos.x && x.pos.y == y.pos.y && x.col == y.col;
        });
    }

private:
    ImGuiContext* m_context = nullptr;
};

const engine::UiRect kRects[] = {{100, 50, 88, 88}, {10, 300, 400, 60}, {600, 20, 40, 200}};

TEST_F(SpriteTest, EverySpriteDrawsInsideItsRectangle) {
    for (std::string_view name : engine::Image::kSprites) {
        for (const auto& r : kRects) {
            SCOPED_TRACE("sprite \"" + std::string(name) + "\" in " + std::to_string(int(r.w)) + "x" +
                         std::to_string(int(r.h)));
            const std::vector<ImDrawVert> vertices = Draw(name, r);
            ASSERT_FALSE(vertices.empty());
            // Antialiased edges reach a pixel past the outline.
            for (const ImDrawVert& v : vertices) {
                ASSERT_GE(v.pos.x, r.x - 1.5f);
                ASSERT_LE(v.pos.x, r.x + r.w + 1.5f);
                ASSERT_GE(v.pos.y, r.y - 1.5f);
                ASSERT_LE(v.pos.y, r.y + r.h + 1.5f);
            }
        }
    }
}

// A sprite without a shape of its own falls back to the plain rectangle: each named sprite must
// differ from it and from every other sprite.
TEST_F(SpriteTest, EachSpriteDrawsItsOwnShape) {
    const auto& sprites = engine::Image::kSprites;
    for (const auto& r : kRects) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            for (size_t j = i + 1; j < sprites.size(); ++j) {
                SCOPED_TRACE("\"" + std::string(sprites[i]) + "\" and \"" + std::string(sprites[j]) + "\"");
                EXPECT_FALSE(Same(Draw(sprites[i], r), Draw(sprites[j], r)));
            }
        }
    }
}

TEST_F(SpriteTest, UnknownNameDrawsThePlainRectangle) {
    for (const auto& r : kRects) EXPECT_TRUE(Same(Draw("no-such-sprite", r), Draw("", r)));
}

}  // namespace
