// Gesture handlers and the recogniser that turns finger and mouse movement into gestures.
#include "engine/input/Gestures.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Component.h"

namespace engine {

namespace {

// Turns finger, mouse, wheel and key movement into gesture events and hands them to the registered
// handlers. The handler list and its id counter are shared by the whole program, while each
// recogniser keeps its own fingers in the order they went down. A finger's move becomes a drag
// while it is alone, or a twist and a pinch through TwoFingerMove when there are more. FingerUp
// runs a last move before it decides on a swipe. Moves and releases count only for an id that went
// down before.
struct HandlerEntry {
    int id;
    Gestures::Handler handler;
};

// Built on first use, so a handler added during another file's static initialisation still finds a
// live list.
std::vector<HandlerEntry>& Handlers() {
    static std::vector<HandlerEntry> handlers;
    return handlers;
}

// Counts on even after RemoveAll, so an old id cannot remove a newer handler.
int g_nextHandlerId = 1;

// Screen pixels are y down; gesture deltas are y up.
glm::vec2 ScreenToGesture(glm::vec2 delta) { return {delta.x, -delta.y}; }

float AngleDegrees(glm::vec2 from, glm::vec2 to) {
    glm::vec2 d = to - from;
    // Worked out with y down, so a growing angle turns clockwise on screen: from (0, 0) to (0,
    // 10), straight down, is 90.
    return glm::degrees(std::atan2(d.y, d.x));
}

// Into (-180, 180], so crossing the ±180 line is a small turn, not a full one.
float WrapDegrees(float degrees) {
    // fmod leaves a value between -360 and 360, so one correction is enough: 350 becomes -10, and
    // -180 becomes 180.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    return degrees;
}

}  // namespace

const char* GestureEvent::KindName(Kind kind) {
    switch (kind) {
    case Kind::Drag: return "drag";
    case Kind::Swipe: return "swipe";
    case Kind::Twist: return "twist";
    case Kind::Pinch: return "pinch";
    }
    return "?";
}

int Gestures::Add(const Component& owner, Handler handler) {
    return Add([&owner, handler = std::move(handler)](const GestureEvent& event) {
        try {
            handler(event);
        } catch (const std::exception& error) {
            Component::ReportFault(owner, std::string(GestureEvent::KindName(event.kind)) + " gesture", error);
        }
    });
}

int Gestures::Add(Handler handler) {
    int id = g_nextHandlerId++;
    Handlers().push_back({id, std::move(handler)});
    return id;
}

void Gestures::Remove(int id) {
    auto& handlers = Handlers();
    std::erase_if(handlers, [id](const HandlerEntry& e) { return e.id == id; });
}

void Gestures::Raise(const GestureEvent& event) {
    // Ids are noted first, so a handler added during the call is not told of this event; each id
    // is looked up again because an earlier handler may have removed it.
    std::vector<int> ids;
    for (auto& e : Handlers()) ids.push_back(e.id);
    for (int id : ids) {
        auto& handlers = Handlers();
        auto it = std::find_if(handlers.begin(), handlers.end(), [id](const HandlerEntry& e) { return e.id == id; });
        if (it == handlers.end()) continue;
        // A copy: the handler may add handlers, which can move the list.
        Handler handler = it->handler;
        handler(event);
    }
}

int Gestures::handlerCount() { return static_cast<int>(Handlers().size()); }

void Gestures::RemoveAll() { Handlers().clear(); }

GestureRecognizer::Finger* GestureRecognizer::FindFinger(int id) {
    for (auto& f : m_fingers) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

// The finger must pass the drag slop again from here; stroke is left alone, so a swipe stays ruled
// out.
void GestureRecognizer::RestartStroke(Finger& finger) {
    finger.start = finger.position;
    finger.lastReported = finger.position;
    finger.dragging = false;
}

void GestureRecognizer::FingerDown(int id, glm::vec2 position, double clockSeconds) {
    // A repeated press counts as a move, so the list never holds an id twice.
    if (FindFinger(id)) {
        FingerMove(id, position);
        return;
    }
    m_fingers.push_back({id, position, position, position, clockSeconds});
    if (m_fingers.size() < 2) return;
    // A second finger turns the stroke into a twist or pinch: no drag or swipe from it.
    for (auto& f : m_fingers) f.stroke = false;
}

void GestureRecognizer::FingerMove(int id, glm::vec2 position) {
    Finger* finger = FindFinger(id);
    if (!finger) return;
    size_t index = static_cast<size_t>(finger - m_fingers.data());
    glm::vec2 oldPosition = finger->position;
    finger->position = position;

    if (m_fingers.size() >= 2) {
        // Only the first two fingers make gestures. A third one's position is still stored above,
        // so it is current if that finger later joins the pair.
        if (index > 1) return;
        // Only one finger moves per call, so the other's old position is its present one.
        glm::vec2 oldA = index == 0 ? oldPosition : m_fingers[0].position;
        glm::vec2 oldB = index == 1 ? oldPosition : m_fingers[1].position;
        TwoFingerMove(oldA, oldB);
        return;
    }

    if (finger->taken) return;
    // The first drag report covers the slop too: 6 pixels from the start report nothing, then 12
    // pixels report all 12. After that, short moves count as well.
    if (!finger->dragging && glm::length(position - finger->start) <= kDragSlopPixels) return;
    finger->dragging = true;
    glm::vec2 delta = position - finger->lastReported;
    finger->lastReported = position;
    if (delta == glm::vec2(0)) return;
    Gestures::Raise({GestureEvent::Kind::Drag, ScreenToGesture(delta), 0, 0});
}

void GestureRecognizer::TwoFingerMove(glm::vec2 oldA, glm::vec2 oldB) {
    glm::vec2 a = m_fingers[0].position;
    glm::vec2 b = m_fingers[1].position;
    // Both on one spot: the angle is undefined, and so is its change.
    if (oldA != oldB && a != b) {
        // From 170 to -175 degrees the difference is -345, which wraps to a turn of 15.
        float twist = WrapDegrees(AngleDegrees(a, b) - AngleDegrees(oldA, oldB));
        if (twist != 0) Gestures::Raise({GestureEvent::Kind::Twist, glm::vec2(0), twist, 0});
    }
    float pinch = glm::length(b - a) - glm::length(oldB - oldA);
    if (pinch != 0) Gestures::Raise({GestureEvent::Kind::Pinch, glm::vec2(0), 0, pinch});
}

void GestureRecognizer::FingerUp(int id, glm::vec2 position, double clockSeconds, glm::vec2 screenSize) {
    if (!FindFinger(id)) return;
    // Sends the last stretch as a drag and makes the position final before the swipe is measured.
    FingerMove(id, position);
    Finger finger = *FindFinger(id);
    std::erase_if(m_fingers, [id](const Finger& f) { return f.id == id; });

    // The finger left behind starts a fresh drag where it is, without a jump.
    if (m_fingers.size() == 1) RestartStroke(m_fingers[0]);

    if (!m_fingers.empty() || !finger.stroke || finger.taken) return;
    glm::vec2 travel = finger.position - finger.start;
    // On a 1280x720 screen this is 0.05 * 720 = 36 pixels.
    float minPixels = kSwipeMinShare * std::min(screenSize.x, screenSize.y);
    bool quick = clockSeconds - finger.downClock <= kSwipeMaxSeconds;
    if (!quick || glm::length(travel) < minPixels) return;
    Gestures::Raise({GestureEvent::Kind::Swipe, ScreenToGesture(travel), 0, 0});
}

void GestureRecognizer::MouseDrag(glm::vec2 deltaPixels) {
    if (deltaPixels == glm::vec2(0)) return;
    Gestures::Raise({GestureEvent::Kind::Drag, ScreenToGesture(deltaPixels), 0, 0});
}

void GestureRecognizer::Wheel(float notches) {
    if (notches == 0) return;
    Gestures::Raise({GestureEvent::Kind::Pinch, glm::vec2(0), 0, notches * kWheelPinchPixels});
}

void GestureRecognizer::KeyTwist(int direction, float seconds) {
    float degrees = static_cast<float>(direction) * kKeyTwistDegreesPerSecond * seconds;
    if (degrees == 0) return;
    Gestures::Raise({GestureEvent::Kind::Twist, glm::vec2(0), degrees, 0});
}

void GestureRecognizer::TakeFinger(int id) {
    // Nothing clears this mark; it lasts until the finger leaves the list.
    if (Finger* finger = FindFinger(id)) finger->taken = true;
}

// Raises nothing; later moves and releases of the dropped fingers are ignored.
void GestureRecognizer::Reset() { m_fingers.clear(); }

}  // namespace engine
