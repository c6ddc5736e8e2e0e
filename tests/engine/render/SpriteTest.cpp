// Every procedural UI sprite draws something, inside its rectangle, on a plain ImGui draw list.
#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/render/UiRenderer.h"
#include "engine/ui/Image.h"

namespace {

TEST(SpriteTest, EverySpriteDrawsInsideItsRectangle) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    // A frame readies the shared tessellation data the draw lists use.
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1280, 720};
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    const engine::UiRect rects[] = {{100, 50, 88, 88}, {10, 300, 400, 60}, {600, 20, 40, 200}};
    for (std::string_view name : engine::Image::kSprites) {
        for (const auto& r : rects) {
            SCOPED_TRACE("sprite \"" + std::string(name) + "\" in " + std::to_string(int(r.w)) + "x" + std::to_string(int(r.h)));
            ImDrawList list(ImGui::GetDrawListSharedData());
            list._ResetForNewFrame();
            list.PushClipRectFullScreen();
            engine::DrawSprite(list, std::string(name), r, {0.2f, 0.6f, 0.9f, 1});
            ASSERT_GT(list.VtxBuffer.Size, 0);
            // Antialiased edges reach a pixel past the outline.
            for (const ImDrawVert& v : list.VtxBuffer) {
                ASSERT_GE(v.pos.x, r.x - 1.5f);
                ASSERT_LE(v.pos.x, r.x + r.w + 1.5f);
                ASSERT_GE(v.pos.y, r.y - 1.5f);
                ASSERT_LE(v.pos.y, r.y + r.h + 1.5f);
            }
        }
    }
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

}  // namespace
