// Touch gestures: one-finger drag and swipe, two-finger twist and pinch, raised on the main
// thread during the input step. On a desktop a right- or middle-button drag drags, Q and E
// held twist, and the mouse wheel pinches.
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Component;

struct GestureEvent {
    enum class Kind { Drag, Swipe, Twist, Pinch };
    // "drag", "swipe", "twist", "pinch".
    static const char* KindName(Kind kind);
    Kind kind = Kind::Drag;
    // Drag: how far the touch moved since the last report; swipe: the whole quick stroke,
    // reported once on release after its drags. Pixels, x right, y up.
    glm::vec2 delta{0};
    // Twist: change of the angle between the two touches; positive turns clockwise on screen.
    float degrees = 0;
    // Pinch: change of the distance between the two touches; positive when they move apart.
    float pixels = 0;
};

class Gestures {
public:
    using Handler = std::function<void(const GestureEvent&)>;
    // Returns an id for Remove.
    static int Add(Handler handler);
    // A handler run on behalf of a component: a fault it throws is logged naming that component
    // and the gesture, as a failed callback is, and the handlers after it are still told. The
    // component removes it before it goes.
    static int Add(const Component& owner, Handler handler);
    // Unknown ids are ignored.
    static void Remove(int id);

    // Engine side: tells every handler, in the order they were added. A handler may add or
    // remove handlers while it runs; one removed during the call is not told.
    static void Raise(const GestureEvent& event);
    static int handlerCount();
    static void RemoveAll();
};

// Turns finger and mouse movement into gesture events. The input step owns one.
class GestureRecognizer {
public:
    // Past this distance from where it went down a finger drags; short of it, it still taps.
    static constexpr float kDragSlopPixels = 10;
    // A one-finger stroke released within this time, having travelled at least
    // kSwipeMinShare of the screen's shorter side, is a swipe.
    static constexpr float kSwipeMaxSeconds = 0.35f;
    static constexpr float kSwipeMinShare = 0.05f;
    static constexpr float kKeyTwistDegreesPerSecond = 90;
    // Per wheel notch: as far as two fingers spread in a brisk pinch within one frame.
    static constexpr float kWheelPinchPixels = 60;

    // Positions in screen pixels, y down; clockSeconds is the unscaled input clock.
    void FingerDown(int id, glm::vec2 position, double clockSeconds);
    void FingerMove(int id, glm::vec2 position);
    void FingerUp(int id, glm::vec2 position, double clockSeconds, glm::vec2 screenSize);
    void MouseDrag(glm::vec2 deltaPixels);
    void Wheel(float notches);
    void KeyTwist(int direction, float seconds);
    // The UI took this finger's touch: it no longer drags or swipes the world.
    void TakeFinger(int id);
    void Reset();

private:
    struct Finger {
        int id;
        glm::vec2 position;
        glm::vec2 start;         // where the one-finger stroke began
        glm::vec2 lastReported;  // drag deltas run from here
        double downClock;
        bool dragging = false;
        bool stroke = true;  // false once a second finger joined: no swipe on release
        bool taken = false;  // the UI has this touch
    };
    Finger* FindFinger(int id);
    void TwoFingerMove(glm::vec2 oldA, glm::vec2 oldB);
    void RestartStroke(Finger& finger);

    std::vector<Finger> m_fingers;
};

}  // namespace engine
