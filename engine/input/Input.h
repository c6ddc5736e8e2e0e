// Input: the pointer (mouse button 0 or the first touch) with its screen position, touches,
// keys by lower-case name, the back key, smoothed axes, gestures, and the window's state.
//
// Everything that happens between two frames (SDL events, injected presses from tests and
// the scenario runner) waits in a queue; the input step at the start of a frame applies it.
// "Down" and "up" hold for exactly that one frame. A control changes at most once per frame:
// a press and release that arrive together show as down in one frame and up in the next, so
// a quick tap is never lost.
//
// Positions are screen pixels of the drawable (the same pixels as screenSize()), origin at the
// top-left corner, y down. Mouse buttons: 0 left, 1 right, 2 middle.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/input/Gestures.h"

union SDL_Event;

namespace engine {

enum class FingerPhase { Down, Move, Up };

class Input {
public:
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 mousePosition();
    // Fingers on the screen.
    static int touchCount();

    // Names: "back" (Escape and the phone back key), "escape", "space", "return", "up",
    // "f3", letters, digits, ...; any case.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);

    // "Horizontal" (left/right, A/D) and "Vertical" (down/up, S/W), -1..1, moving towards
    // their target like a joystick: kAxisSensitivity per unscaled second, straight back to 0
    // when the direction reverses. 0 for unknown names.
    static float GetAxis(std::string_view name);
    static constexpr float kAxisSensitivity = 3;

    // Pixels of the drawable; 1280x720 until a window says otherwise.
    static glm::vec2 screenSize();
    static void SetScreenSize(glm::vec2 pixels);

    // A UI button took the current touch, from its press frame to its release frame: the
    // world ignores the pointer meanwhile. The UI step sets it.
    static bool pointerConsumedByUi();
    static void SetPointerConsumedByUi(bool consumed);

    // Injection (SDL event handling, tests, the scenario runner); applied at the next input step.
    // Moves the pointer to the position, then sets mouse button 0.
    static void InjectPointer(glm::vec2 screenPixels, bool down);
    static void InjectPointerMove(glm::vec2 screenPixels);
    static void InjectMouseButton(int button, bool down, glm::vec2 screenPixels);
    // Mouse wheel notches, positive away from the user: pinches apart.
    static void InjectWheel(float notches);
    // "escape" also presses "back".
    static void InjectKey(std::string_view name, bool down);
    static void InjectFinger(int id, glm::vec2 screenPixels, FingerPhase phase);
    // The raw target of an axis, added to what the keys ask for; stays until changed.
    static void InjectAxis(std::string_view name, float value);
    // Target and current value at once, skipping the smoothing.
    static void SetAxis(std::string_view name, float value);
    static void InjectGesture(const GestureEvent& event);

    // SDL: sets the hints that keep touches and mouse apart (call before SDL_Init; polling
    // sets them too).
    static void ConfigureSdlHints();
    // Takes every pending SDL event when SDL video runs; does nothing otherwise.
    static void PollSdlEvents();
    // One event: input events join the queue, window events reach the listeners.
    static void HandleSdlEvent(const SDL_Event& event);
    using WindowEventListener = std::function<void(const SDL_Event&)>;
    static int AddWindowEventListener(WindowEventListener listener);
    static void RemoveWindowEventListener(int id);
    // The window was closed.
    static bool quitRequested();
    // Minimised, without focus or in the background: the loop stops advancing the game.
    static bool appPaused();
    // Engine side (SDL event handling, tests). Losing focus lets go of every key and button.
    enum class PauseReason { Minimised, Unfocused, Background };
    static void SetPaused(PauseReason reason, bool paused);
    static void SetQuitRequested(bool quit);

    // Engine side: the input step. Applies the queue, raises gestures, smooths the axes.
    static void BeginFrame(float unscaledDeltaSeconds);
    // Everything back to the start (tests). Listeners and gesture handlers stay.
    static void Reset();
};

}  // namespace engine
