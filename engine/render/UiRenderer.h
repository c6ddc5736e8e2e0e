// Draws the UI over the 3D scene: what LayoutUi returns, back to front, through ImGui draw
// lists and ImGui's font atlas (DejaVu Sans and Sans Bold; ImGui's own font when they are
// missing). Images draw their procedural sprite in their colour, cut to the left fillAmount
// share of the width for a horizontal fill; a pressed button darkens. Texts wrap at their
// rectangle's width, are centred in its height, and scale with the UI; 36 reference pixels
// and larger use the bold face. Needs a current GL context.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Gl.h"
#include "engine/ui/UiLayout.h"

struct ImDrawList;
struct ImDrawData;
struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;

namespace engine {

class UiRenderer {
public:
    UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    ~UiRenderer();

    // The scene's UI, then the overlay lines (debug view) at the top-left, over width x height pixels.
    void Draw(const Scene& scene, int width, int height, const std::vector<std::string>& overlay);

private:
    void DrawElement(ImDrawList& list, const UiElement& element, float scale);
    void DrawText(ImDrawList& list, const Text& text, UiRect rect, float scale);
    void DrawOverlay(ImDrawList& list, const std::vector<std::string>& overlay);
    void RenderDrawData(const ImDrawData& data, int width, int height);

    ImGuiContext* m_context = nullptr;
    ImFont* m_regular = nullptr;
    ImFont* m_bold = nullptr;
    GLuint m_fontTexture = 0;
    GLuint m_program = 0;
    GLuint m_vao = 0, m_vbo = 0, m_ebo = 0;
};

}  // namespace engine
