// OpenGL for the renderer: core 3.3 entry points as Mesa's libGL exports them, used only
// where OpenGL ES 3.0 has the same.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

namespace engine::gl {

// A linked program, or 0 with the compiler's message logged under name.
GLuint MakeProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);

// A framebuffer with an RGBA colour buffer and a depth buffer, for screenshots and tests.
class Offscreen {
public:
    Offscreen() = default;
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
    ~Offscreen();
    // Makes (or remakes) it at this size and binds it.
    void Bind(int w, int h);
    // Top row first, w*h*4 bytes, from the bound framebuffer.
    static std::vector<uint8_t> ReadPixels(int w, int h);

private:
    void Release();
    GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
    int m_w = 0, m_h = 0;
};

}  // namespace engine::gl
