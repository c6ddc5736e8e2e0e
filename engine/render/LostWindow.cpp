// X errors about our own window, noted rather than fatal.
#include "engine/render/LostWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace engine::lostwindow {

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)

namespace {

XErrorHandler g_previous = nullptr;
bool g_watching = false;
bool g_lost = false;
unsigned long g_window = 0;
Display* g_display = nullptr;
int g_glxFirstError = -1;  // GLX's errors are numbered from here; -1 without GLX

// The GLX errors (numbered from the extension's first) a drawable that is gone gives.
constexpr int kGlxBadDrawable = 2, kGlxBadCurrentWindow = 5, kGlxBadCurrentDrawable = 11, kGlxBadWindow = 12;

bool IsGoneWindowError(const XErrorEvent& error) {
    if (error.error_code == BadWindow || error.error_code == BadDrawable) return error.resourceid == g_window;
    if (g_glxFirstError < 0) return false;
    const int glx = error.error_code - g_glxFirstError;
    // The one GL drawable is the window's.
    return glx == kGlxBadDrawable || glx == kGlxBadCurrentWindow || glx == kGlxBadCurrentDrawable ||
           glx == kGlxBadWindow;
}

// Once the window is gone, whatever else the GL driver still tries on it fails as well and is
// of no consequence.
int OnXError(Display* display, XErrorEvent* error) {
    if (IsGoneWindowError(*error)) g_lost = true;
    if (g_lost) return 0;
    return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void Watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_window = info.info.x11.window;
    g_display = info.info.x11.display;
    g_lost = false;
    int opcode = 0, firstEvent = 0, firstError = 0;
    g_glxFirstError =
        XQueryExtension(info.info.x11.display, "GLX", &opcode, &firstEvent, &firstError) ? firstError : -1;
    if (!g_watching) g_previous = XSetErrorHandler(&OnXError);
    g_watching = true;
    // A game in the background draws nothing, so no X call fails: the notice tells it instead.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void Notice(const SDL_Event& event) {
    if (!g_watching || event.type != SDL_SYSWMEVENT || !event.syswm.msg) return;
    const SDL_SysWMmsg& message = *event.syswm.msg;
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message.msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_window) g_lost = true;
}

bool Lost() { return g_lost; }

void Settle() {
    if (g_watching && g_display) XSync(g_display, False);
}

// The video subsystem's shutdown may have put its own handler back already: that one stays.
void Unwatch() {
    if (!g_watching) return;
    XErrorHandler current = XSetErrorHandler(g_previous);
    if (current != &OnXError) XSetErrorHandler(current);
    g_watching = false;
}

#else

void Watch(SDL_Window*) {}
void Notice(const SDL_Event&) {}
bool Lost() { return false; }
void Settle() {}
void Unwatch() {}

#endif

}  // namespace engine::lostwindow
