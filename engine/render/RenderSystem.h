// The render module's front door: the window, the frame's drawing, the debug view and
// screenshots.
//
// The RenderSystem opens an SDL2 window with an OpenGL 3.3 core context (vsync, resizable,
// high-DPI; drawn at the drawable's pixels, which it hands to Input::SetScreenSize) unless
// the engine runs headless, where it does nothing. Each frame's render step draws the current
// scene from Camera::main() (Renderer.h), then the UI (UiRenderer.h), then, in the debug view,
// the physics lines, the navmesh outline, the agents' paths and the frame time. F11 toggles
// fullscreen, F3 the debug view. While the app is in the background nothing touches GL.
//
// Screenshots: RequestScreenshot(path, frames) draws the next frames at 1280x720 offscreen
// (and shows them in the window), writes the last one as a PNG and asks the engine to quit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/render/Gl.h"
#include "engine/render/Renderer.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class UiRenderer;

class RenderSystem : public Subsystem {
public:
    static constexpr int kScreenshotWidth = 1280;
    static constexpr int kScreenshotHeight = 720;

    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;

    // The current engine's render system, or null.
    static RenderSystem* Current();
    // SDL video starts on a real display (not the dummy or offscreen driver); when it does, it
    // stays up for the window that follows.
    static bool DisplayAvailable();

    // Set when the window and its GL context work.
    bool hasWindow() const { return m_window != nullptr && m_renderer != nullptr; }
    // Without a window: why, in one sentence a player understands.
    const std::string& failure() const { return m_failure; }

    // After frames more rendered frames (at least 1), writes path and quits.
    void RequestScreenshot(std::string path, int frames = 60);
    bool screenshotPending() const { return !m_screenshotPath.empty(); }
    // The requested screenshot was taken (written or failed) and none is waiting.
    bool screenshotDone() const { return m_screenshotTaken && !screenshotPending(); }
    // false after a screenshot that could not be written.
    bool screenshotOk() const { return m_screenshotOk; }

    // Draws the current scene offscreen at w x h and reads it back (top row first, RGBA);
    // empty without a window.
    std::vector<uint8_t> Capture(int w, int h);

    bool debugView() const { return m_debugView; }
    void SetDebugView(bool on) { m_debugView = on; }
    void SetFullscreen(bool on);
    void SetVsync(bool on);
    int drawnObjects() const { return m_renderer ? m_renderer->drawnObjects() : 0; }

    void BeginFrame() override;
    void Render() override;

private:
    bool OpenWindow();
    void OnWindowEvent(const SDL_Event& event);
    void LeaveIfWindowLost();
    void UpdateDrawableSize();
    void DrawFrame(int w, int h);
    std::vector<LineVertex> DebugLines() const;
    std::vector<std::string> Overlay() const;
    void FinishScreenshot();
    void PresentOffscreen(int w, int h);

    Engine& m_engine;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;  // SDL_GLContext
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<UiRenderer> m_ui;
    std::unique_ptr<gl::Offscreen> m_offscreen;  // lives and dies with the context
    int m_listener = -1;
    int m_drawableW = 0, m_drawableH = 0;
    bool m_suspended = false;   // the app is in the background
    bool m_windowLost = false;  // destroyed from outside; told once
    bool m_fullscreen = false;
    bool m_debugView = false;
    bool m_videoStarted = false;
    static inline bool s_probeHoldsVideo = false;  // DisplayAvailable left the video up
    std::string m_failure;
    std::string m_screenshotPath;
    int m_screenshotFrames = 0;
    bool m_screenshotOk = true;
    bool m_screenshotTaken = false;
    uint64_t m_lastCounter = 0;
    float m_frameMilliseconds = 0;
};

}  // namespace engine
