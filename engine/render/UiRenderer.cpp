// UI drawing: ImGui draw lists from the layout, and our own GL pass over ImGui's draw data.
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/ui/Sprites.h"

namespace engine {

namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Glyphs are rasterised at these sizes and scaled: body text near its usual size, the bold
// face larger since titles and buttons use it.
constexpr float kRegularPixels = 40;
constexpr float kBoldPixels = 80;
// Compared with a text's size before scaling, so resizing the window doesn't switch its face.
constexpr float kBoldFrom = 36;

// Turns pixels with y down into clip space with y up. On a screen 800 wide, x = 0, 400 and 800
// become -1, 0 and 1; y = 0 lands at the top, on 1.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Filled shapes go through this shader as well: ImGui points their texture coordinates at a white
// texel in the atlas, so they sample full coverage.
const char* kFragment = R"(#version 330 core
precision mediump float;
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_texture;
out vec4 o_colour;
// The atlas holds coverage alone, in its one channel: white with that alpha. (WebGL 2 has no
// texture swizzle to say so on the texture.)
void main() { o_colour = v_colour * vec4(1.0, 1.0, 1.0, texture(u_texture, v_uv).r); }
)";

// The same conversion as in Sprites.cpp. Change both together, or a text and a sprite given one
// colour will no longer match.
ImU32 Colour(glm::vec4 c) {
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    return IM_COL32(std::lround(c.r * 255), std::lround(c.g * 255), std::lround(c.b * 255), std::lround(c.a * 255));
}

ImFont* LoadFont(ImFontAtlas& atlas, const char* path, float pixels) {
    // Checked first because ImGui asserts on a font file it can't open, while a null here lets the
    // constructor fall back.
    if (!std::filesystem::exists(path)) return nullptr;
    return atlas.AddFontFromFileTTF(path, pixels);
}

// Words laid into lines no wider than width (explicit line breaks kept); a word longer than
// the width stands on its own line.
std::vector<std::string> WrapLines(ImFont& font, float pixels, const std::string& text, float width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= gives empty text one empty line, and text ending in a line break a last empty one:
    // "a\n" becomes "a" and "".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t pos = 0;
        while (pos <= paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            if (space == std::string::npos) space = paragraph.size();
            std::string word = paragraph.substr(pos, space - pos);
            // Two spaces in a row yield an empty word, which adds a space and so keeps the gap
            // within a line; spaces at the start of a line are dropped.
            std::string candidate = line.empty() ? word : line + " " + word;
            // The huge maximum width and the wrap width of 0 keep ImGui from wrapping, so this is
            // the candidate's full width.
            float w = font.CalcTextSizeA(pixels, 1e9f, 0, candidate.c_str()).x;
            // With words 40 wide, spaces 10 and a width of 100, two words take 90 and fit; a third
            // makes 140 and starts a new line. The empty check stops an overlong word from leaving
            // a blank line before it.
            if (w > width && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            pos = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

UiRenderer::UiRenderer() {
    IMGUI_CHECKVERSION();
    // The program may have an ImGui context of its own. It is made current again at the end, and
    // Draw does the same around each frame.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Fonts have to be added before the texture data is asked for below, as that call builds the
    // atlas from them.
    m_regular = LoadFont(*io.Fonts, kRegularFont, kRegularPixels);
    m_bold = LoadFont(*io.Fonts, kBoldFont, kBoldPixels);
    if (!m_regular) {
        Log::Warning(std::string("font ") + kRegularFont + " not found: using the built-in font");
        ImFontConfig config;
        config.SizePixels = 13;
        m_regular = io.Fonts->AddFontDefault(&config);
    }
    // Comes after the regular font's own fallback, so m_bold gets a usable font too and DrawText
    // can pick either without a check.
    if (!m_bold) m_bold = m_regular;

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // One byte a texel, read as white with that alpha: a quarter of the memory of RGBA.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    glGenTextures(1, &m_fontTexture);
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The atlas rows are packed bytes. At GL's default alignment of 4, a width that isn't a
    // multiple of 4 would be read skewed. The setting is global, so it is put back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // ImGui copies this id into its draw commands, and RenderDrawData binds what it finds there.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(m_fontTexture)));
    // The driver holds its own copy; glyph metrics stay with the fonts.
    io.Fonts->ClearTexData();

    m_program = gl::MakeProgram("ui", kVertex, kFragment);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ebo);
    // The vertex array must be bound first: it records the element buffer and the attribute layout
    // that follow.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalised, so the colour's bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    ImGui::SetCurrentContext(previous ? previous : m_context);
}

// Needs the GL context the names were made in. Destroying the ImGui context frees its font atlas,
// and m_regular and m_bold with it.
UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &m_fontTexture);
    glDeleteProgram(m_program);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ebo);
    ImGui::DestroyContext(m_context);
}

void UiRenderer::Draw(const Scene& scene, int width, int height, const std::vector<std::string>& overlay) {
    // A minimised window can report a size of zero, and the vertex shader divides by the size.
    if (width <= 0 || height <= 0) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui asserts that the time step is above zero; nothing drawn here depends on its value.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    // Fetched after NewFrame, which resets this list. It needs no ImGui window, and the foreground
    // list used for the overlay is drawn over it.
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    glm::vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    float scale = UiScale(screen).y;
    for (const UiElement& element : LayoutUi(scene, screen)) DrawElement(list, element, scale);
    if (!overlay.empty()) DrawOverlay(*ImGui::GetForegroundDrawList(), overlay);
    // Closes the frame's lists; the draw data is valid from here until the next NewFrame.
    ImGui::Render();
    RenderDrawData(*ImGui::GetDrawData(), width, height);
    ImGui::SetCurrentContext(previous && previous != m_context ? previous : m_context);
}

void UiRenderer::DrawElement(ImDrawList& list, const UiElement& element, float scale) {
    UiRect r = element.rect;
    if (element.image) {
        const Image& image = *element.image;
        glm::vec4 colour = image.color;
        if (element.pressed) colour = glm::vec4(glm::vec3(colour) * 0.7f, colour.a);
        bool clipped = image.fill == "horizontal";
        // The sprite is drawn at full size and cut, not narrowed, so a rounded bar keeps its
        // corners as it empties. At a fill of 0.25, a bar 200 wide shows its left 50 pixels.
        if (clipped) list.PushClipRect({r.x, r.y}, {r.x + r.w * image.fillAmount(), r.y + r.h}, true);
        sprites::Draw(list, image.sprite, r, colour);
        if (clipped) list.PopClipRect();
    }
    // Drawn after the image so that a label lies on top of its own button.
    if (element.text) DrawText(list, *element.text, r, scale);
}

void UiRenderer::DrawText(ImDrawList& list, const Text& text, UiRect r, float scale) {
    if (text.text.empty()) return;
    ImFont* font = text.size >= kBoldFrom ? m_bold : m_regular;
    // AddText takes a size of 0 to mean the default size, so tiny text stops at 1 pixel.
    float pixels = std::max(text.size * scale, 1.0f);
    std::vector<std::string> lines = WrapLines(*font, pixels, text.text, r.w);
    float lineHeight = pixels * 1.15f;
    // Centres the block of lines, then the glyphs within their line. For one line of 20 pixels in
    // a rectangle at y = 100, 60 high, lineHeight is 23 and y is 100 + 18.5 + 1.5 = 120, leaving
    // 40 above and 20 + 20 for the glyphs and the rest when measured from the rectangle's top and
    // bottom edges. Lines too many for the height stick out equally above and below.
    float y = r.y + (r.h - lineHeight * static_cast<float>(lines.size())) / 2 + (lineHeight - pixels) / 2;
    ImU32 colour = Colour(text.color);
    for (const std::string& line : lines) {
        float w = font->CalcTextSizeA(pixels, 1e9f, 0, line.c_str()).x;
        float x = r.x;
        // Alignments other than center and right leave the line at the left edge.
        if (text.align == "center") x = r.x + (r.w - w) / 2;
        if (text.align == "right") x = r.x + r.w - w;
        list.AddText(font, pixels, {x, y}, colour, line.c_str());
        y += lineHeight;
    }
}

void UiRenderer::DrawOverlay(ImDrawList& list, const std::vector<std::string>& overlay) {
    const float pixels = 18;
    float width = 0;
    // The widest line is measured first because the backing box must be drawn before the text it
    // lies under.
    for (auto& line : overlay) width = std::max(width, m_regular->CalcTextSizeA(pixels, 1e9f, 0, line.c_str()).x);
    // The text starts at x = 12, so 18 + width leaves 6 pixels on the right to match the left.
    list.AddRectFilled({6, 6}, {18 + width, 14 + pixels * 1.2f * static_cast<float>(overlay.size())},
                       IM_COL32(0, 0, 0, 160), 6);
    float y = 10;
    for (auto& line : overlay) {
        list.AddText(m_regular, pixels, {12, y}, IM_COL32(235, 240, 200, 255), line.c_str());
        y += pixels * 1.2f;
    }
}

void UiRenderer::RenderDrawData(const ImDrawData& data, int width, int height) {
    if (!m_program) return;
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so the UI doesn't make an opaque framebuffer see-through: 0.5
    // over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Order alone decides what covers what, and depths left by the 3D scene can't hide the UI.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(m_program);
    glUniform2f(glGetUniformLocation(m_program, "u_screen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(glGetUniformLocation(m_program, "u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        // Each list replaces the buffers' contents, so its indices count from its own first
        // vertex. VtxOffset isn't read: ImGui leaves it at 0 unless a backend flag, which the
        // constructor doesn't set, asks for it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size * sizeof(ImDrawVert)),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size * sizeof(ImDrawIdx)),
                     list.IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;
            ImVec4 clip = cmd.ClipRect;
            // An empty rectangle has nothing to show, and glScissor rejects negative sizes, which
            // would leave the previous command's rectangle in force.
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            // GL measures the scissor from the bottom. In a height of 600, a clip from y = 100 to
            // 150 becomes y = 450 with a height of 50.
            glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(static_cast<float>(height) - clip.w),
                      static_cast<GLsizei>(clip.z - clip.x), static_cast<GLsizei>(clip.w - clip.y));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices but GL wants bytes: offset 6 is byte 12 with 16-bit
            // indices. The index type follows the size ImGui was built with.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
        }
    }
    // Culling and the depth test stay off, so a 3D pass that follows has to enable what it needs.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace engine
