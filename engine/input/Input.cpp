// Input state: the queue of what happened between frames and the frame's view of it.
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace engine {

namespace {

// Queues input between frames and turns it into one frame's view of pointer, buttons, keys,
// touches and axes. Most Inject calls only append to the queue in State; BeginFrame clears the
// last frame's edges, then applies events in order until one would change a control a second time.
// That event and those behind it wait for the next frame. Movement also goes to the gesture
// recogniser in the same State, so gesture handlers run inside BeginFrame. Key twist and axis
// smoothing come after the queue because they read the keys it set.
constexpr int kMouseButtons = 3;
constexpr glm::vec2 kHeadlessScreen{1280, 720};

// One struct serves all event kinds; Apply reads the fields that the type uses and the rest keep
// their defaults.
struct Pending {
    enum class Type { PointerMove, MouseButton, Wheel, Key, Finger, Axis, Gesture, ReleaseAll };
    Type type;
    int index = 0;  // mouse button or finger id
    bool down = false;
    FingerPhase phase = FingerPhase::Down;
    glm::vec2 position{0};
    std::string name{};
    float value = 0;
    GestureEvent gesture{};
};

struct Axis {
    // The injected part of the target, kept between frames; value follows the whole target and is
    // what GetAxis returns.
    float injected = 0;
    float value = 0;
};

struct Finger {
    int id;
    glm::vec2 position;
};

// After each applied event, held[0] is true exactly when mouseHeld[0] or hasPrimary is; for the
// other buttons held equals mouseHeld.
struct State {
    std::vector<Pending> queue;

    std::array<bool, kMouseButtons> mouseHeld{};  // the physical mouse
    std::array<bool, kMouseButtons> held{};       // button 0 also holds while the first touch does
    std::array<bool, kMouseButtons> downFrame{};
    std::array<bool, kMouseButtons> upFrame{};
    glm::vec2 mousePosition{0};
    glm::vec2 pointerPosition{0};
    std::vector<Finger> fingers;
    // Means something only while hasPrimary is true; a release leaves the old id here.
    int primaryFinger = -1;
    bool hasPrimary = false;

    std::set<std::string, std::less<>> keysHeld;
    std::set<std::string, std::less<>> keysDown;
    std::set<std::string, std::less<>> keysUp;

    std::map<std::string, Axis, std::less<>> axes;

    GestureRecognizer gestures;
    // Sum of unscaled frame times. Events applied in one frame share one time, so swipes are timed
    // in whole frames.
    double clock = 0;

    glm::vec2 screenSize = kHeadlessScreen;
    bool consumedByUi = false;
    bool quit = false;
    bool minimised = false;
    bool unfocused = false;
    bool background = false;
};

State& S() {
    static State state;
    return state;
}

std::string Lower(std::string_view name) {
    std::string out(name);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }

bool ButtonEdgedThisFrame(int button) { return S().downFrame[button] || S().upFrame[button]; }

bool KeyEdgedThisFrame(std::string_view name) { return S().keysDown.contains(name) || S().keysUp.contains(name); }

void SetButtonHeld(int button, bool held) {
    State& s = S();
    // An edge is recorded only on a real change: a mouse press while a touch already holds button
    // 0 gives no second down.
    if (s.held[button] == held) return;
    s.held[button] = held;
    (held ? s.downFrame : s.upFrame)[button] = true;
}

Finger* FindFinger(int id) {
    for (auto& f : S().fingers) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

bool ApplyPointerMove(glm::vec2 position) {
    State& s = S();
    // Measured from the mouse's own last position, since a touch may have moved pointerPosition in
    // between.
    glm::vec2 delta = position - s.mousePosition;
    s.mousePosition = position;
    s.pointerPosition = position;
    if (s.mouseHeld[1] || s.mouseHeld[2]) s.gestures.MouseDrag(delta);
    return true;
}

bool ApplyMouseButton(const Pending& e) {
    State& s = S();
    // True drops the event; false would leave it at the head of the queue for good.
    if (!ValidButton(e.index)) return true;
    // Button 0 is also held while the first touch is down.
    bool after = e.down || (e.index == 0 && s.hasPrimary);
    // Tested before anything changes, because a refused event runs again in full next frame. A
    // press and release in one frame stop here at the release.
    if (after != s.held[e.index] && ButtonEdgedThisFrame(e.index)) return false;
    // Moves while mouseHeld still has its old state: a jump to where the right button goes down
    // drags nothing, while the last stretch before its release does.
    ApplyPointerMove(e.position);
    s.mouseHeld[e.index] = e.down;
    SetButtonHeld(e.index, after);
    return true;
}

bool ApplyKey(const Pending& e) {
    State& s = S();
    bool held = s.keysHeld.contains(e.name);
    // Key repeats end here without a new edge.
    if (held == e.down) return true;
    if (KeyEdgedThisFrame(e.name)) return false;
    if (e.down) {
        s.keysHeld.insert(e.name);
        s.keysDown.insert(e.name);
    } else {
        s.keysHeld.erase(e.name);
        s.keysUp.insert(e.name);
    }
    return true;
}

bool ApplyFingerDown(const Pending& e) {
    State& s = S();
    // Only a finger that lands when no other is down leads the pointer. If the first lifts while a
    // second stays, no finger leads until all have lifted.
    bool becomesPrimary = s.fingers.empty();
    // Waits if button 0 was released this frame. If the mouse already holds it, the touch makes no
    // edge and can go ahead.
    if (becomesPrimary && !s.held[0] && ButtonEdgedThisFrame(0)) return false;
    s.fingers.push_back({e.index, e.position});
    if (becomesPrimary) {
        s.hasPrimary = true;
        s.primaryFinger = e.index;
        s.pointerPosition = e.position;
        SetButtonHeld(0, true);
    }
    s.gestures.FingerDown(e.index, e.position, s.clock);
    return true;
}

bool ApplyFingerMove(const Pending& e) {
    State& s = S();
    Finger* finger = FindFinger(e.index);
    if (!finger) return true;
    finger->position = e.position;
    if (s.hasPrimary && s.primaryFinger == e.index) s.pointerPosition = e.position;
    s.gestures.FingerMove(e.index, e.position);
    return true;
}

bool ApplyFingerUp(const Pending& e) {
    State& s = S();
    if (!FindFinger(e.index)) return true;
    bool primary = s.hasPrimary && s.primaryFinger == e.index;
    bool after = s.mouseHeld[0];
    // When a tap's press and release arrive together, the whole release waits, so the finger also
    // still counts in touchCount for that frame.
    if (primary && after != s.held[0] && ButtonEdgedThisFrame(0)) return false;
    std::erase_if(s.fingers, [&](const Finger& f) { return f.id == e.index; });
    if (primary) {
        s.hasPrimary = false;
        s.pointerPosition = e.position;
        SetButtonHeld(0, after);
    }
    // Comes last, so a swipe handler that reads touchCount or the button state sees the finger
    // already gone.
    s.gestures.FingerUp(e.index, e.position, s.clock, s.screenSize);
    return true;
}

bool ApplyFinger(const Pending& e) {
    bool known = FindFinger(e.index) != nullptr;
    switch (e.phase) {
    // A second press of a known finger is only a move, so the list holds each id once.
    case FingerPhase::Down: return known ? ApplyFingerMove(e) : ApplyFingerDown(e);
    case FingerPhase::Move: return ApplyFingerMove(e);
    case FingerPhase::Up: return ApplyFingerUp(e);
    }
    return true;
}

// Lets go of everything at once (the window lost focus: no key may stay stuck).
bool ApplyReleaseAll() {
    State& s = S();
    // All buttons and keys are checked before any is released, so the release happens whole or
    // waits whole: one key pressed this frame holds back everything.
    for (int b = 0; b < kMouseButtons; ++b) {
        if (s.held[b] && ButtonEdgedThisFrame(b)) return false;
    }
    for (auto& name : s.keysHeld) {
        if (KeyEdgedThisFrame(name)) return false;
    }
    // The up edges must be taken from keysHeld before it is cleared.
    for (auto& name : s.keysHeld) s.keysUp.insert(name);
    s.keysHeld.clear();
    s.mouseHeld = {};
    for (int b = 0; b < kMouseButtons; ++b) SetButtonHeld(b, false);
    s.fingers.clear();
    s.hasPrimary = false;
    // The fingers go without a FingerUp, so losing focus raises no swipe; their later releases
    // find no finger and are ignored.
    s.gestures.Reset();
    return true;
}

// False when the event would change a control a second time this frame: it and everything
// after it wait for the next frame.
bool Apply(const Pending& e) {
    State& s = S();
    switch (e.type) {
    case Pending::Type::PointerMove: return ApplyPointerMove(e.position);
    case Pending::Type::MouseButton: return ApplyMouseButton(e);
    case Pending::Type::Wheel: s.gestures.Wheel(e.value); return true;
    case Pending::Type::Key: return ApplyKey(e);
    case Pending::Type::Finger: return ApplyFinger(e);
    case Pending::Type::Axis: s.axes[e.name].injected = e.value; return true;
    case Pending::Type::Gesture: Gestures::Raise(e.gesture); return true;
    case Pending::Type::ReleaseAll: return ApplyReleaseAll();
    }
    return true;
}

void ApplyQueue() {
    State& s = S();
    s.downFrame = {};
    s.upFrame = {};
    s.keysDown.clear();
    s.keysUp.clear();
    // A handler may inject while its gesture is raised: take the queue first.
    std::vector<Pending> queue = std::move(s.queue);
    // A moved-from vector has no promised content, so it is emptied before handlers add to it.
    s.queue.clear();
    size_t applied = 0;
    while (applied < queue.size() && Apply(queue[applied])) ++applied;
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(applied));
    // Left-over events stay ahead of those injected by handlers: if a release was refused and a
    // handler injected a key, the next frame sees the release, then the key.
    queue.insert(queue.end(), std::make_move_iterator(s.queue.begin()), std::make_move_iterator(s.queue.end()));
    s.queue = std::move(queue);
}

// Two keys for one direction count once, and opposite directions cancel to 0.
float KeyAxis(std::string_view positiveA, std::string_view positiveB, std::string_view negativeA,
              std::string_view negativeB) {
    float value = 0;
    if (Input::GetKey(positiveA) || Input::GetKey(positiveB)) value += 1;
    if (Input::GetKey(negativeA) || Input::GetKey(negativeB)) value -= 1;
    return value;
}

float MoveTowards(float from, float to, float maxStep) {
    // Lands exactly on the target instead of stepping past it and swinging around it.
    if (std::abs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}

void SmoothAxes(float seconds) {
    State& s = S();
    // Makes sure both key-driven axes exist even if nobody injected them; an entry already there
    // keeps its values.
    s.axes.try_emplace("horizontal");
    s.axes.try_emplace("vertical");
    for (auto& [name, axis] : s.axes) {
        float keys = 0;
        if (name == "horizontal") keys = KeyAxis("right", "d", "left", "a");
        if (name == "vertical") keys = KeyAxis("up", "w", "down", "s");
        // Clamped after adding: the right key with 0.5 injected gives 1, not 1.5.
        float target = std::clamp(keys + axis.injected, -1.0f, 1.0f);
        // With value 0.8, target -1 and a step of 0.1 seconds, the value drops to 0 here and then
        // moves by 3 * 0.1 to -0.3.
        if (target * axis.value < 0) axis.value = 0;
        axis.value = MoveTowards(axis.value, target, Input::kAxisSensitivity * seconds);
    }
}

void Push(Pending e) { S().queue.push_back(std::move(e)); }

}  // namespace

bool Input::GetMouseButton(int button) { return ValidButton(button) && S().held[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().downFrame[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().upFrame[button]; }
// The last place of either the mouse or the leading finger, whichever moved later.
glm::vec2 Input::mousePosition() { return S().pointerPosition; }
int Input::touchCount() { return static_cast<int>(S().fingers.size()); }

// InjectKey stores names in lower case, so each lookup must lower its name as well.
bool Input::GetKey(std::string_view name) { return S().keysHeld.contains(Lower(name)); }
bool Input::GetKeyDown(std::string_view name) { return S().keysDown.contains(Lower(name)); }
bool Input::GetKeyUp(std::string_view name) { return S().keysUp.contains(Lower(name)); }

float Input::GetAxis(std::string_view name) {
    auto it = S().axes.find(Lower(name));
    return it == S().axes.end() ? 0.0f : it->second.value;
}

glm::vec2 Input::screenSize() { return S().screenSize; }
void Input::SetScreenSize(glm::vec2 pixels) {
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(pixels.x > 0 && pixels.y > 0)) return;
    S().screenSize = pixels;
}

bool Input::pointerConsumedByUi() { return S().consumedByUi; }
void Input::SetPointerConsumedByUi(bool consumed) {
    State& s = S();
    s.consumedByUi = consumed;
    // The touch that pressed a button drags nothing in the world either.
    if (consumed && s.hasPrimary) s.gestures.TakeFinger(s.primaryFinger);
}

// Acts as the mouse, not as a touch: touchCount stays the same and button 0 raises no drag
// gesture.
void Input::InjectPointer(glm::vec2 screenPixels, bool down) { InjectMouseButton(0, down, screenPixels); }

void Input::InjectPointerMove(glm::vec2 screenPixels) {
    Push({.type = Pending::Type::PointerMove, .position = screenPixels});
}

void Input::InjectMouseButton(int button, bool down, glm::vec2 screenPixels) {
    Push({.type = Pending::Type::MouseButton, .index = button, .down = down, .position = screenPixels});
}

void Input::InjectWheel(float notches) { Push({.type = Pending::Type::Wheel, .value = notches}); }

void Input::InjectKey(std::string_view name, bool down) {
    std::string key = Lower(name);
    // Compared before the key is moved into its queue entry.
    bool escape = key == "escape";
    Push({.type = Pending::Type::Key, .down = down, .name = std::move(key)});
    if (escape) Push({.type = Pending::Type::Key, .down = down, .name = "back"});
}

void Input::InjectFinger(int id, glm::vec2 screenPixels, FingerPhase phase) {
    Push({.type = Pending::Type::Finger, .index = id, .phase = phase, .position = screenPixels});
}

void Input::InjectAxis(std::string_view name, float value) {
    // A NaN would pass the clamp in SmoothAxes and make the axis sink a step every frame. Finite
    // values are kept unclamped, since the limit applies to the sum with the keys.
    if (!std::isfinite(value)) value = 0;
    Push({.type = Pending::Type::Axis, .name = Lower(name), .value = value});
}

void Input::SetAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) value = 0;
    value = std::clamp(value, -1.0f, 1.0f);
    // Acts at once, past the queue. The target is set along with the value, or the next smoothing
    // would pull the axis back; an InjectAxis still queued replaces that target in the next frame.
    Axis& axis = S().axes[Lower(name)];
    axis.injected = value;
    axis.value = value;
}

void Input::InjectGesture(const GestureEvent& event) { Push({.type = Pending::Type::Gesture, .gesture = event}); }

bool Input::quitRequested() { return S().quit; }
bool Input::appPaused() {
    const State& s = S();
    return s.minimised || s.unfocused || s.background;
}

void Input::BeginFrame(float unscaledDeltaSeconds) {
    // A negative, infinite or NaN step counts as 0, so the clock never runs back.
    float seconds = std::isfinite(unscaledDeltaSeconds) ? std::max(unscaledDeltaSeconds, 0.0f) : 0.0f;
    State& s = S();
    // Advanced before the queue, so that presses and releases carry this frame's time.
    s.clock += seconds;
    ApplyQueue();
    // Holding both keys cancels out, and KeyTwist raises nothing for 0.
    int twist = (GetKey("e") ? 1 : 0) - (GetKey("q") ? 1 : 0);
    s.gestures.KeyTwist(twist, seconds);
    SmoothAxes(seconds);
}

void Input::Reset() {
    State& s = S();
    // This also drops queued events and sets the clock and screen size back to their defaults.
    s = State{};
}

void Input::SetQuitRequested(bool quit) { S().quit = quit; }

void Input::SetPaused(PauseReason reason, bool paused) {
    State& s = S();
    switch (reason) {
    case PauseReason::Minimised: s.minimised = paused; break;
    case PauseReason::Background: s.background = paused; break;
    case PauseReason::Unfocused:
        // Only the change to unfocused queues a release, so repeated calls add no more. The keys
        // are let go at the next BeginFrame, and regaining focus presses none of them again.
        if (paused && !s.unfocused) Push({.type = Pending::Type::ReleaseAll});
        s.unfocused = paused;
        break;
    }
}

}  // namespace engine
