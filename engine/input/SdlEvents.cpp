// SDL events into input: mouse, fingers, wheel and keys join the input queue; window and app
// lifecycle events set the window's state and reach the window listeners.
#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

namespace {

// Drains SDL's event queue and turns it into calls on Input. PollSdlEvents hands events one at a
// time to HandleSdlEvent, which injects pointer, wheel, finger and key events, while quit,
// background and window events first change the quit or pause state or the screen size and are
// then passed to the listeners. The listeners sit in one process-wide list with a plain id counter
// and no lock, so adding, removing and polling belong on one thread.
struct Listener {
    int id;
    Input::WindowEventListener listener;
};

// Built on first use, so a listener can be added even while other files' globals are still being
// constructed.
std::vector<Listener>& Listeners() {
    static std::vector<Listener> listeners;
    return listeners;
}

// Counts up without reusing a removed id, so a stale id cannot remove a later listener.
int g_nextListenerId = 1;

// SDL numbers the middle button before the right one, so subtracting one would swap them; -1 tells
// the caller to drop the event.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// Mouse coordinates are window points; on a high-density screen the drawable has more pixels.
glm::vec2 WindowToPixels(Uint32 windowId, int x, int y) {
    glm::vec2 point(static_cast<float>(x), static_cast<float>(y));
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return point;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    // A zero window size would divide by zero below. Normally an 800 x 600 window with a 1600 x
    // 1200 drawable turns point (100, 50) into pixel (200, 100).
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return point;
    return point * glm::vec2(float(pw) / float(w), float(ph) / float(h));
}

void UpdateScreenSize(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return;
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    Input::SetScreenSize({static_cast<float>(pw), static_cast<float>(ph)});
}

// "escape", "f3", "a", "space", "return", "up"; the phone's back key is "back".
std::string KeyName(SDL_Keycode key) {
    if (key == SDLK_AC_BACK) return "back";
    return SDL_GetKeyName(key);  // Input lower-cases it
}

void HandleKey(const SDL_KeyboardEvent& key) {
    // Drops auto-repeat, so a held key gives one press and one release.
    if (key.repeat) return;
    std::string name = KeyName(key.keysym.sym);
    if (name.empty()) return;
    Input::InjectKey(name, key.state == SDL_PRESSED);
}

void HandleFinger(const SDL_TouchFingerEvent& finger, FingerPhase phase) {
    // Finger positions come normalised to the window.
    glm::vec2 position = glm::vec2(finger.x, finger.y) * Input::screenSize();
    Input::InjectFinger(static_cast<int>(finger.fingerId), position, phase);
}

// Each pause event touches just the reason it names: restoring a window clears Minimised and
// leaves Unfocused for FOCUS_GAINED to clear.
void HandleWindow(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: Input::SetQuitRequested(true); break;
    case SDL_WINDOWEVENT_MINIMIZED: Input::SetPaused(Input::PauseReason::Minimised, true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: Input::SetPaused(Input::PauseReason::Minimised, false); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Input::SetPaused(Input::PauseReason::Unfocused, true); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Input::SetPaused(Input::PauseReason::Unfocused, false); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreenSize(window.windowID); break;
    default: break;
    }
}

void TellListeners(const SDL_Event& event) {
    // Walks a copy of the ids because a listener may add or remove listeners while it runs. One
    // added now waits for the next event; one removed before its turn is no longer found and is
    // skipped.
    std::vector<int> ids;
    for (auto& l : Listeners()) ids.push_back(l.id);
    for (int id : ids) {
        for (auto& l : Listeners()) {
            if (l.id != id) continue;
            // The copy keeps the callable alive if it removes itself; the break then leaves the
            // loop, whose iterators the call may have invalidated.
            Input::WindowEventListener listener = l.listener;
            listener(event);
            break;
        }
    }
}

}  // namespace

void Input::ConfigureSdlHints() {
    // Touches stay touches and mouse stays mouse, so nothing counts twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void Input::PollSdlEvents() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    ConfigureSdlHints();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleSdlEvent(event);
}

void Input::HandleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // Mouse events SDL makes from touches are dropped here too, as the finger events already
        // carry them.
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        InjectPointerMove(WindowToPixels(event.motion.windowID, event.motion.x, event.motion.y));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) return;
        int button = MouseButtonIndex(event.button.button);
        if (button < 0) return;
        InjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN,
                          WindowToPixels(event.button.windowID, event.button.x, event.button.y));
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
        float notches = event.wheel.preciseY;
        // A flipped wheel reports the opposite sign, so -1 becomes 1 and the direction stays the
        // same for the game.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        InjectWheel(notches);
        return;
    }
    case SDL_FINGERDOWN: HandleFinger(event.tfinger, FingerPhase::Down); return;
    case SDL_FINGERMOTION: HandleFinger(event.tfinger, FingerPhase::Move); return;
    case SDL_FINGERUP: HandleFinger(event.tfinger, FingerPhase::Up); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(event.key); return;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        // The state changes before the listeners hear of it, so they see the new value.
        SetQuitRequested(true);
        TellListeners(event);
        return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        SetPaused(PauseReason::Background, true);
        TellListeners(event);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(PauseReason::Background, false);
        TellListeners(event);
        return;
    case SDL_WINDOWEVENT:
        HandleWindow(event.window);
        TellListeners(event);
        return;
    // The window system's own events, for the renderer, which owns the window.
    case SDL_SYSWMEVENT: TellListeners(event); return;
    default: return;
    }
}

int Input::AddWindowEventListener(WindowEventListener listener) {
    int id = g_nextListenerId++;
    Listeners().push_back({id, std::move(listener)});
    return id;
}

void Input::RemoveWindowEventListener(int id) {
    std::erase_if(Listeners(), [id](const Listener& l) { return l.id == id; });
}

}  // namespace engine
