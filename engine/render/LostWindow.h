// A window that another program destroys (a window manager's kill, `xdotool windowclose`)
// leaves every later X call that names it failing, and Xlib's default answer to such an error
// ends the process at once with exit 1 and lost state. The render system watches for those
// errors instead: it stops drawing and the game leaves as if the window had been closed.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace engine::lostwindow {

// Takes over X errors about this window and asks for the window system's own events (X11
// only; elsewhere nothing to do).
void Watch(SDL_Window* window);
// The window system's own event (SDL_SYSWMEVENT): its notice that the window was destroyed.
void Notice(const SDL_Event& event);
// True once the window was destroyed, or an X call failed because it is gone.
bool Lost();
// Waits for the answers to every X call made so far, so that errors about the window arrive
// while they are still taken over (the video subsystem's shutdown hands them back first).
void Settle();
// Hands X errors back to the handler there was before Watch.
void Unwatch();

}  // namespace engine::lostwindow
