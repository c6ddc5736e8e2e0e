// Shader programs and offscreen framebuffers.
#include "engine/render/Gl.h"

#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {

#ifdef __EMSCRIPTEN__
// The shaders keep to what GLSL ES 3.00 has; only their first line differs.
std::string ForThisGl(const char* source) {
    std::string text = source;
    const std::string desktop = "#version 330 core";
    // Searching backwards from position 0 tests only the start of the text, so a source that opens
    // with anything else passes through unchanged.
    if (text.rfind(desktop, 0) == 0) {
        // GLSL ES gives fragment shaders no default float precision and sampler2DShadow none at
        // all, so the precision lines must come along. The new text ends without a newline because
        // the one after the desktop line is still there.
        text.replace(0, desktop.size(),
                     "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                     "precision highp sampler2DShadow;");
    }
    return text;
}
#else
std::string ForThisGl(const char* source) { return source; }
#endif

// Returns a shader the caller must delete, or 0 once the driver's message is logged and the failed
// shader is gone.
GLuint Compile(const std::string& name, GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    std::string text = ForThisGl(source);
    // This points into text, which therefore has to live until glShaderSource has copied it.
    const char* chars = text.c_str();
    glShaderSource(shader, 1, &chars, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char message[2048] = {};
    glGetShaderInfoLog(shader, sizeof message, nullptr, message);
    Log::Error("shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " + message);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// Both stages are compiled before either is checked, so one run logs the errors of both.
GLuint MakeProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        // Deleting 0 is ignored by GL, so whichever stage did compile is freed without asking
        // which it was.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here and goes away with its program, so the program is all
    // the caller has to look after.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char message[2048] = {};
    glGetProgramInfoLog(program, sizeof message, nullptr, message);
    Log::Error("shader " + name + " (link): " + message);
    glDeleteProgram(program);
    return 0;
}

Offscreen::~Offscreen() { Release(); }

// Zeroing the names makes a second call harmless and tells the next Bind to create everything
// anew. The deletes need the context current.
void Offscreen::Release() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_colour) glDeleteRenderbuffers(1, &m_colour);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    m_fbo = m_colour = m_depth = 0;
    m_w = m_h = 0;
}

void Offscreen::Bind(int w, int h) {
    // A new size drops all three objects and the block below makes them again; the same size only
    // rebinds.
    if (m_fbo && (w != m_w || h != m_h)) Release();
    if (!m_fbo) {
        glGenFramebuffers(1, &m_fbo);
        glGenRenderbuffers(1, &m_colour);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        m_w = w;
        m_h = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
}

std::vector<uint8_t> Offscreen::ReadPixels(int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Rows are packed without padding, which the size of the vector and the row arithmetic below
    // rely on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom up.
    size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < h; ++y) {
        // With h = 3, output rows 0, 1 and 2 come from GL rows 2, 1 and 0.
        std::memcpy(flipped.data() + row * static_cast<size_t>(y), pixels.data() + row * static_cast<size_t>(h - 1 - y),
                    row);
    }
    return flipped;
}

}  // namespace engine::gl
