// The window, its GL context and the order of one drawn frame.
#include "engine/render/RenderSystem.h"

#include <cstdlib>

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <set>

#ifdef __linux__
#include <dlfcn.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/LostWindow.h"
#include "engine/render/Png.h"
#include "engine/render/UiRenderer.h"
#include "engine/view/ViewWorld.h"

namespace engine {

// Opens the game's window and OpenGL context, keeps the renderers that draw into it, and runs the
// drawing of each frame. Construction does nothing when headless, and a failed opening leaves its
// reason in m_failure. BeginFrame handles a lost window and the function keys; Render then draws
// to the window, or to an offscreen buffer while a screenshot is pending. Window events arrive
// through a listener and update the drawable size, the suspended state and the loss of the window,
// which Render checks before touching GL. Much of the order in setup and teardown exists because
// GL calls need a current context.
TIPTOE_SUBSYSTEM(RenderSystem, order::kRender);

namespace {

const glm::vec4 kNavColour{0.2f, 0.9f, 1.0f, 0.8f};
const glm::vec4 kPathColour{1.0f, 0.85f, 0.2f, 1.0f};

void AddLine(std::vector<LineVertex>& lines, glm::vec3 from, glm::vec3 to, glm::vec4 colour) {
    lines.push_back({from, colour});
    lines.push_back({to, colour});
}

// Keeps the GL driver's libraries loaded for the life of the process, once a context made
// them load: a window reopened later (tests, a restarted game) finds them ready, and leak
// reports at exit can still name the driver's own allocations.
void PinGraphicsDriver() {
#ifdef __linux__
    // The kernel lists each mapping of this process on its own line, with the file's path, if
    // there is one, at the end.
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> pinned;
    std::string line;
    while (std::getline(maps, line)) {
        // Anonymous memory has no path and so no slash.
        size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        // A library is usually mapped in several segments; the set lets each path through once.
        if (path.find(".so") == std::string::npos || !pinned.insert(path).second) continue;
        // RTLD_NOLOAD yields a handle only for a library that is already loaded, and RTLD_NODELETE
        // sticks to it. Closing the handle then drops just the reference taken here, and the
        // library stays.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
    }
#endif
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine) : m_engine(engine) {
    if (engine.options().headless) return;
    m_fullscreen = engine.options().fullscreen;
    if (!OpenWindow()) return;
    // The callback holds this, so the destructor has to remove it before anything else is torn
    // down. It is added only once a window exists.
    m_listener = Input::AddWindowEventListener([this](const SDL_Event& event) { OnWindowEvent(event); });
}

RenderSystem::~RenderSystem() {
    if (m_listener >= 0) Input::RemoveWindowEventListener(m_listener);
    // With the window gone the context has nothing to be current on; its objects go with it.
    if (m_context && !lostwindow::Lost()) SDL_GL_MakeCurrent(m_window, m_context);
    // GL objects go while their context is current.
    m_ui.reset();
    m_renderer.reset();
    m_offscreen.reset();
    // The context goes before the window it was made for.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    // Errors caused by the calls above must arrive while our handler is in place and the display
    // is still open, so this cannot move below the video shutdown.
    lostwindow::Settle();
    // The flag is set as soon as the subsystem starts, so this also balances an opening that
    // failed later, at the window or the context.
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    lostwindow::Unwatch();
}

// Null when no engine is running or the running one has no render system.
RenderSystem* RenderSystem::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Find<RenderSystem>() : nullptr;
}

bool RenderSystem::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    // With nothing to connect to, don't let the video drivers probe (and complain) at all.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as missing.
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) return false;
    // If video was already up, the probe adds no hold of its own and so has none to give back.
    bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    // The dummy and offscreen drivers start without error but show nothing, so they do not count
    // as a display.
    bool real = !name.empty() && name != "dummy" && name != "offscreen" && SDL_GetNumVideoDisplays() > 0;
    // A display that answered stays open for the window that follows: opening it again costs
    // about 50 ms of a cold start. The window takes the probe's hold over (OpenWindow).
    if (!wasUp && real) {
        // SDL counts the starts of a subsystem: the probe makes 1, OpenWindow 2, giving up the
        // probe's hold 1 again, and the destructor 0.
        s_probeHoldsVideo = true;
    } else if (!wasUp) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return real;
}

namespace {

// The OpenGL version a display offers when asked for no particular one, as "2.1" ("" when it
// offers none): what a player's machine has, for the message that says it is not enough.
std::string OfferedGlVersion(SDL_Window* window) {
    // The version and profile set by OpenWindow would otherwise apply here too, and that request
    // has just failed.
    SDL_GL_ResetAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return "";
    std::string version;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlVersion = 0x1F02;
    // Looked up through SDL rather than called directly; creating the context has also made it
    // current, which the query needs.
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
        if (const unsigned char* text = get(kGlVersion)) {
            int major = 0, minor = 0;
            // Only the leading numbers count: "2.1 Mesa" gives "2.1", and text that does not begin
            // with them leaves the version empty.
            if (std::sscanf(reinterpret_cast<const char*>(text), "%d.%d", &major, &minor) == 2) {
                version = std::to_string(major) + "." + std::to_string(minor);
            }
        }
    }
    SDL_GL_DeleteContext(context);
    return version;
}

}  // namespace

// False leaves a readable reason in m_failure. Whatever was started by then is recorded in the
// members, so the destructor can undo it.
bool RenderSystem::OpenWindow() {
    Input::ConfigureSdlHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_failure = std::string("the display cannot be opened (") + SDL_GetError() + ")";
        return false;
    }
    m_videoStarted = true;
    if (s_probeHoldsVideo) {
        // Comes after the start above, so the count never touches zero and the display connection
        // stays open.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the probe's count: this window's own keeps it up
        s_probeHoldsVideo = false;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2: the ES 3.0 context the renderer keeps to.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const EngineOptions& options = m_engine.options();
    // Sizes under 64 are raised, so a request for 0 by 480 opens at 64 by 480.
    m_window = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(options.windowWidth, 64), std::max(options.windowHeight, 64), flags);
    if (!m_window) {
        m_failure =
            "this game needs a window with OpenGL 3.3, and the display gave none (" + std::string(SDL_GetError()) + ")";
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        // Asked before the window is destroyed, since the trial context needs one.
        std::string offered = OfferedGlVersion(m_window);
        m_failure =
            "this game needs OpenGL 3.3; your display offers " + (offered.empty() ? std::string("no OpenGL") : offered);
        SDL_DestroyWindow(m_window);
        // Later methods and the destructor test this pointer, so it must not outlive the window.
        m_window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    lostwindow::Watch(m_window);
    // Must follow the context's creation, which is what brings in the driver's libraries.
    PinGraphicsDriver();
    SetVsync(true);
    // The renderers and the offscreen buffer come after the context is current, because GL objects
    // can be made only then.
    m_renderer = std::make_unique<Renderer>();
    m_ui = std::make_unique<UiRenderer>();
    m_offscreen = std::make_unique<gl::Offscreen>();
    UpdateDrawableSize();
    // Starts the frame clock, so the first frame is timed from here.
    m_lastCounter = SDL_GetPerformanceCounter();
    return true;
}

void RenderSystem::SetVsync(bool on) {
    if (m_context) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void RenderSystem::SetFullscreen(bool on) {
    m_fullscreen = on;
    if (!m_window) return;
    SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Read again at once, so the next frame has the new size without waiting for a resize event.
    UpdateDrawableSize();
}

void RenderSystem::UpdateDrawableSize() {
    if (!m_window) return;
    SDL_GL_GetDrawableSize(m_window, &m_drawableW, &m_drawableH);
    // A window with no area keeps the last screen size in Input, while DrawFrame skips drawing for
    // as long as the size is zero.
    if (m_drawableW > 0 && m_drawableH > 0) {
        Input::SetScreenSize({static_cast<float>(m_drawableW), static_cast<float>(m_drawableH)});
    }
}

// Destroyed from outside: the game leaves as if the window had been closed, progress kept.
void RenderSystem::LeaveIfWindowLost() {
    // Called from both the event handler and BeginFrame; the flag makes the warning and the quit
    // request happen once.
    if (!lostwindow::Lost() || m_windowLost) return;
    m_windowLost = true;
    Log::Warning("the game's window was destroyed from outside; the game ends");
    Input::SetQuitRequested(true);
}

void RenderSystem::OnWindowEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_SYSWMEVENT:
        lostwindow::Notice(event);
        LeaveIfWindowLost();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        // Phones take the GL surface away in the background: finish what is queued, then stop.
        if (!m_suspended && m_context) glFinish();
        // Render returns at once while this is set, and the return to the foreground clears it.
        m_suspended = true;
        break;
    case SDL_APP_DIDENTERBACKGROUND: m_suspended = true; break;
    case SDL_APP_DIDENTERFOREGROUND: m_suspended = false; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
            UpdateDrawableSize();
        }
        break;
    default: break;
    }
}

// The last of the counted frames is the one saved: with frames = 3, Render counts down 2, 1, 0 and
// writes the file on the third. Zero or less is treated as 1.
void RenderSystem::RequestScreenshot(std::string path, int frames) {
    m_screenshotPath = std::move(path);
    m_screenshotFrames = std::max(frames, 1);
    m_screenshotTaken = false;
}

void RenderSystem::BeginFrame() {
    if (!hasWindow()) return;
    // A loss noticed through a failed X call brings no event, so it is picked up here.
    LeaveIfWindowLost();
    if (Input::GetKeyDown("f11")) SetFullscreen(!m_fullscreen);
    if (Input::GetKeyDown("f3")) m_debugView = !m_debugView;
}

void RenderSystem::Render() {
    if (!hasWindow() || m_suspended || lostwindow::Lost()) return;
    uint64_t now = SDL_GetPerformanceCounter();
    // Subtracting the integer counters before converting keeps full precision. At a billion ticks
    // a second, a difference of 20000000 gives 20 ms.
    m_frameMilliseconds = static_cast<float>(static_cast<double>(now - m_lastCounter) * 1000.0 /
                                             static_cast<double>(SDL_GetPerformanceFrequency()));
    // Frames skipped above do not reach this line, so the first one after a suspension reports the
    // whole gap.
    m_lastCounter = now;
    SDL_GL_MakeCurrent(m_window, m_context);
    if (screenshotPending()) {
        m_offscreen->Bind(kScreenshotWidth, kScreenshotHeight);
        DrawFrame(kScreenshotWidth, kScreenshotHeight);
        // Reads from the bound offscreen buffer, so it has to come before PresentOffscreen, which
        // binds the window's again.
        if (--m_screenshotFrames <= 0) FinishScreenshot();
        PresentOffscreen(kScreenshotWidth, kScreenshotHeight);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawFrame(m_drawableW, m_drawableH);
    }
    SDL_GL_SwapWindow(m_window);
}

// Draws into whichever framebuffer the caller has bound; without a scene, a view or an area it
// leaves that untouched.
void RenderSystem::DrawFrame(int w, int h) {
    Scene* scene = m_engine.scene();
    if (!scene || w <= 0 || h <= 0) return;
    auto* view = m_engine.Find<ViewWorld>();
    if (!view) return;
    m_renderer->DrawScene(*scene, *view, view->MainCamera(), w, h);
    // Lines go over the finished scene and the interface over both, so the order of these calls
    // decides what covers what.
    if (m_debugView) m_renderer->DrawLines(DebugLines());
    m_ui->Draw(*scene, w, h, m_debugView ? Overlay() : std::vector<std::string>{});
}

std::vector<uint8_t> RenderSystem::Capture(int w, int h) {
    if (!hasWindow() || w <= 0 || h <= 0) return {};
    SDL_GL_MakeCurrent(m_window, m_context);
    // Shares the screenshot's buffer, so a different size here makes it anew now and again at the
    // next screenshot frame.
    m_offscreen->Bind(w, h);
    DrawFrame(w, h);
    std::vector<uint8_t> pixels = gl::Offscreen::ReadPixels(w, h);
    // Leaves the window's framebuffer bound, so later drawing does not land offscreen.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

void RenderSystem::FinishScreenshot() {
    std::vector<uint8_t> pixels = gl::Offscreen::ReadPixels(kScreenshotWidth, kScreenshotHeight);
    // The picture is opaque whatever the last blend left in alpha.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    m_screenshotOk = WritePng(m_screenshotPath, kScreenshotWidth, kScreenshotHeight, pixels);
    if (m_screenshotOk) Log::Info("screenshot written to " + m_screenshotPath);
    m_screenshotPath.clear();
    // Set even when writing failed; m_screenshotOk holds the outcome.
    m_screenshotTaken = true;
    Quit();
}

void RenderSystem::PresentOffscreen(int w, int h) {
    // Binding only the draw side leaves the offscreen buffer as the source of the copy; binding
    // GL_FRAMEBUFFER would replace both.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Stretched to fill the window, so a window of another shape shows the picture distorted,
    // while the saved file is unaffected.
    glBlitFramebuffer(0, 0, w, h, 0, 0, m_drawableW, m_drawableH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<LineVertex> RenderSystem::DebugLines() const {
    std::vector<LineVertex> lines;
    if (auto* physics = m_engine.Find<PhysicsWorld>()) {
        for (const DebugLine& line : physics->debugLines()) AddLine(lines, line.from, line.to, line.colour);
    }
    auto* nav = m_engine.Find<NavigationWorld>();
    if (!nav) return lines;
    // Raises the navigation lines slightly so that the floor they lie on does not hide them.
    glm::vec3 lift{0, 0.03f, 0};
    for (const NavEdge& edge : nav->DebugEdges()) AddLine(lines, edge.from + lift, edge.to + lift, kNavColour);
    Scene* scene = m_engine.scene();
    if (!scene) return lines;
    for (NavMeshAgent* agent : scene->FindComponents<NavMeshAgent>()) {
        if (!agent->enabled() || !agent->hasPath()) continue;
        // Found afresh from where the agent stands now, so each agent with a path costs a search
        // per frame while the debug view is on.
        std::vector<glm::vec3> path = nav->FindPath(agent->transform().position(), agent->destination());
        // Starting at 1 joins each point to the one before it, so an empty or single-point path
        // adds no lines.
        for (size_t i = 1; i < path.size(); ++i) AddLine(lines, path[i - 1] + lift, path[i] + lift, kPathColour);
    }
    return lines;
}

std::vector<std::string> RenderSystem::Overlay() const {
    char frame[64];
    // 20 ms reads as 50 fps, and a time of zero shows 0 fps instead of dividing by it.
    std::snprintf(frame, sizeof frame, "%.1f ms  (%.0f fps)", m_frameMilliseconds,
                  m_frameMilliseconds > 0 ? 1000.0f / m_frameMilliseconds : 0.0f);
    std::vector<std::string> lines{frame};
    lines.push_back(std::to_string(m_renderer->drawnObjects()) + " meshes");
    if (Scene* scene = m_engine.scene()) lines.push_back("scene " + scene->name());
    return lines;
}

}  // namespace engine
