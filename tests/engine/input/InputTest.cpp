// Input: one-frame edges, the pointer from mouse and touch, keys, axes and the window state.
#include "engine/input/Input.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace {

using engine::FingerPhase;
using engine::Input;

// Drives the static Input class through its inject calls and through SDL events built in memory,
// then reads back buttons, keys, axes, touches and window state. Injected input takes effect at
// the next BeginFrame, and down and up edges last for one frame. A press and release that fall
// between the same two frames are spread over two, so that neither is lost. Input outlives a test,
// so the fixture resets it on both sides, and the table-driven tests reset it again for each case.
// The last test goes through the engine's own frame instead of calling BeginFrame.
constexpr float kFrame = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    void Frame() { Input::BeginFrame(kFrame); }
};

struct PointerView {
    bool held, down, up;
};

// Button 0 stands for the pointer whether the mouse or the first touch drives it.
PointerView Pointer() { return {Input::GetMouseButton(0), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0)}; }

// Compares the flags one by one so that a failure says which of them is wrong.
void ExpectPointer(PointerView want) {
    PointerView seen = Pointer();
    EXPECT_EQ(seen.held, want.held) << "held";
    EXPECT_EQ(seen.down, want.down) << "down";
    EXPECT_EQ(seen.up, want.up) << "up";
}

TEST_F(InputTest, TapBetweenTwoFramesShowsDownThenUp) {
    Input::InjectPointer({300, 200}, true);
    // Queued in the same gap as the press. The release waits a frame; applied at once, it would
    // leave a quick tap that never reads as held.
    Input::InjectPointer({300, 200}, false);
    Frame();
    ExpectPointer({true, true, false});
    EXPECT_EQ(Input::mousePosition(), glm::vec2(300, 200));
    Frame();
    // Held is already false in the frame that shows the up edge, whereas the down edge and held
    // begin together.
    ExpectPointer({false, false, true});
    Frame();
    ExpectPointer({false, false, false});
}

TEST_F(InputTest, HeldPointerIsDownOnlyInItsFirstFrame) {
    Input::InjectPointer({10, 20}, true);
    Frame();
    ExpectPointer({true, true, false});
    Input::InjectPointerMove({40, 50});
    Frame();
    ExpectPointer({true, false, false});
    EXPECT_EQ(Input::mousePosition(), glm::vec2(40, 50));
    Input::InjectPointer({60, 70}, false);
    Frame();
    ExpectPointer({false, false, true});
    // A release carries its own position, and the pointer takes it even without a move before it.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(60, 70));
}

TEST_F(InputTest, EventsAfterADeferredEdgeKeepTheirOrder) {
    // Down, move, up, move: the up and the move after it wait a frame, the first move doesn't.
    Input::InjectPointer({0, 0}, true);
    Input::InjectPointerMove({5, 5});
    Input::InjectPointer({8, 8}, false);
    Input::InjectPointerMove({9, 9});
    Frame();
    ExpectPointer({true, true, false});
    // Still (5, 5): if the last move overtook the waiting release, this would already read (9, 9).
    EXPECT_EQ(Input::mousePosition(), glm::vec2(5, 5));
    Frame();
    ExpectPointer({false, false, true});
    EXPECT_EQ(Input::mousePosition(), glm::vec2(9, 9));
}

// Key names match whatever their case: pressed as "Space", the key is found as "space" and as
// "SPACE".
TEST_F(InputTest, KeysByNameWithOneFrameEdges) {
    Input::InjectKey("Space", true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("SPACE"));
    EXPECT_FALSE(Input::GetKeyDown("return"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("space"));
    Input::InjectKey("space", false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp("space"));
}

TEST_F(InputTest, EscapeIsAlsoTheBackKey) {
    Input::InjectKey("escape", true);
    Input::InjectKey("escape", false);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("back"));
    EXPECT_TRUE(Input::GetKeyDown("escape"));
    Frame();
    // The release was queued in the same gap as the press, so it shows one frame later, just as
    // with a pointer tap.
    EXPECT_TRUE(Input::GetKeyUp("back"));
    EXPECT_FALSE(Input::GetKey("back"));
}

TEST_F(InputTest, FirstTouchIsThePointer) {
    // The ids 7 and 8 are arbitrary; what makes a finger the pointer is that it landed first.
    Input::InjectFinger(7, {100, 100}, FingerPhase::Down);
    Frame();
    ExpectPointer({true, true, false});
    EXPECT_EQ(Input::touchCount(), 1);

    // A second finger neither presses again nor moves the pointer.
    Input::InjectFinger(8, {500, 500}, FingerPhase::Down);
    Input::InjectFinger(7, {120, 110}, FingerPhase::Move);
    Frame();
    ExpectPointer({true, false, false});
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(120, 110));

    Input::InjectFinger(7, {120, 110}, FingerPhase::Up);
    Frame();
    ExpectPointer({false, false, true});
    EXPECT_EQ(Input::touchCount(), 1);

    // The finger left behind is not the pointer.
    Input::InjectFinger(8, {400, 400}, FingerPhase::Move);
    Frame();
    ExpectPointer({false, false, false});
    // The pointer isn't handed over to finger 8: it stays where finger 7 lifted.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(120, 110));
}

TEST_F(InputTest, QuickTouchTapIsSeenToo) {
    Input::InjectFinger(1, {50, 60}, FingerPhase::Down);
    Input::InjectFinger(1, {50, 60}, FingerPhase::Up);
    Frame();
    ExpectPointer({true, true, false});
    Frame();
    ExpectPointer({false, false, true});
    // Read after the second frame, once the waiting release has been applied.
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AxesMoveLikeAJoystick) {
    // How far an axis moves in one frame: its rate per second times the frame time.
    const float step = Input::kAxisSensitivity * kFrame;
    Input::InjectKey("right", true);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), step, 1e-5f);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 2 * step, 1e-5f);
    // About one more second, which has to be enough to reach the end; the axis then rests at
    // exactly 1 instead of running past it.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);

    // Reversing snaps through 0 at once instead of gliding back.
    Input::InjectKey("right", false);
    Input::InjectKey("a", true);
    Frame();
    // A glide would have left the axis at 1 - step here.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -step, 1e-5f);

    // Letting go glides back to 0.
    Input::InjectKey("a", false);
    Frame();
    // The axis was a single step away from 0, so one frame brings it back, and it stops there
    // instead of overshooting to +step.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    // An unknown axis name reads as 0 and raises no error.
    EXPECT_FLOAT_EQ(Input::GetAxis("NoSuchAxis"), 0.0f);
}

TEST_F(InputTest, InjectedAxisIsSmoothedAndSetAxisIsNot) {
    Input::InjectAxis("Vertical", 0.5f);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Vertical"), Input::kAxisSensitivity * kFrame, 1e-5f);
    for (int i = 0; i < 60; ++i) Frame();
    // The value is injected once, yet it holds as the target through all these frames, and the
    // axis stops on it.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.5f);

    Input::SetAxis("Vertical", -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -1.0f);
    Frame();
    // The set value survives a frame too; if the earlier 0.5 were still the target, the axis would
    // have moved one step back towards it.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -1.0f);
}

TEST_F(InputTest, AxisMovesByUnscaledFrameTime) {
    Input::InjectKey("w", true);
    // Six times the usual frame time, so the axis must go six times as far in this one step.
    Input::BeginFrame(0.1f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), Input::kAxisSensitivity * 0.1f, 1e-5f);
}

// Fills in the event type as well as the pressed state, as SDL does; repeat marks the automatic
// presses sent while a key is held.
SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

TEST_F(InputTest, SdlKeysArriveByName) {
    // Escape is listed twice because its one key code has to answer to two names.
    struct Case {
        SDL_Keycode key;
        const char* name;
    } cases[] = {
        {SDLK_ESCAPE, "escape"}, {SDLK_ESCAPE, "back"},   {SDLK_AC_BACK, "back"}, {SDLK_a, "a"}, {SDLK_F3, "f3"},
        {SDLK_SPACE, "space"},   {SDLK_RETURN, "return"}, {SDLK_UP, "up"},        {SDLK_7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        Input::HandleSdlEvent(KeyEvent(c.key, true));
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(c.name));
        Input::HandleSdlEvent(KeyEvent(c.key, false));
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(c.name));
    }
}

// SDL can make up mouse events from touches and marks them with SDL_TOUCH_MOUSEID. Taking those as
// well as the finger events would count one touch twice.
TEST_F(InputTest, SdlMouseFromTouchIsIgnored) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.x = 10;
    e.button.y = 10;
    Input::HandleSdlEvent(e);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));

    // The same event from an ordinary mouse id gets through, so it was the id that had it ignored.
    e.button.which = 0;
    Input::HandleSdlEvent(e);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 10));
}

TEST_F(InputTest, SdlMouseButtonsMapLeftRightMiddle) {
    struct Case {
        Uint8 sdlButton;
        // SDL counts left, middle, right while Input counts left, right, middle, so merely
        // subtracting one from SDL's number would swap the last two.
        int button;
    } cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Input::Reset();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = c.sdlButton;
        Input::HandleSdlEvent(e);
        Frame();
        // Checks all three buttons, so a press that also showed up on another button would fail.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(Input::GetMouseButtonDown(b), b == c.button) << b;
    }
}

TEST_F(InputTest, SdlFingersArriveInScreenPixels) {
    // SDL reports fingers as fractions of the window, so a size is needed to get pixels: 0.25 ×
    // 1000 and 0.5 × 500 both give 250.
    Input::SetScreenSize({1000, 500});
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    Input::HandleSdlEvent(e);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(250, 250));
}

TEST_F(InputTest, WindowStatePausesAndQuits) {
    struct Case {
        const char* name;
        SDL_Event pause;
        SDL_Event resume;
    } cases[] = {
        {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED)},
        {"focus", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {"background", SDL_Event{.type = SDL_APP_DIDENTERBACKGROUND}, SDL_Event{.type = SDL_APP_DIDENTERFOREGROUND}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        Input::HandleSdlEvent(c.pause);
        // No frame is run in this test: pause, resume and quit show as soon as the event is
        // handled.
        EXPECT_TRUE(Input::appPaused());
        Input::HandleSdlEvent(c.resume);
        EXPECT_FALSE(Input::appPaused());
    }
    EXPECT_FALSE(Input::quitRequested());
    Input::HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(Input::quitRequested());
}

TEST_F(InputTest, LosingFocusLetsGoOfEverything) {
    Input::InjectKey("w", true);
    Input::InjectPointer({5, 5}, true);
    Frame();
    // No release is sent for the key or the pointer. A key let go while another window has the
    // focus may never be reported, so losing focus has to release it, with the usual up edge in
    // the next frame.
    Input::HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("w"));
    EXPECT_FALSE(Input::GetKey("w"));
    ExpectPointer({false, false, true});
}

TEST_F(InputTest, WindowListenersHearWindowEventsOnly) {
    int heard = 0;
    int id = Input::AddWindowEventListener([&](const SDL_Event& e) {
        EXPECT_EQ(e.type, SDL_WINDOWEVENT);
        ++heard;
    });
    Input::HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_RESIZED));
    // A key event must not reach the listener, so the count stays at 1.
    Input::HandleSdlEvent(KeyEvent(SDLK_a, true));
    EXPECT_EQ(heard, 1);
    Input::RemoveWindowEventListener(id);
    Input::HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_RESIZED));
    EXPECT_EQ(heard, 1);
}

TEST_F(InputTest, KeyRepeatsAreNotNewPresses) {
    Input::HandleSdlEvent(KeyEvent(SDLK_e, true));
    Frame();
    // The key is already down, so a repeat keeps it held without a second down edge.
    Input::HandleSdlEvent(KeyEvent(SDLK_e, true, true));
    Frame();
    EXPECT_TRUE(Input::GetKey("e"));
    EXPECT_FALSE(Input::GetKeyDown("e"));
}

// The input step of the engine's frame applies what was injected before it.
TEST(InputSystemTest, EngineFrameAppliesInjectedInput) {
    // A plain TEST without the fixture, so it has to reset Input itself at both ends.
    Input::Reset();
    engine::Engine engine;
    engine.StartEmptyScene();
    Input::InjectKey("m", true);
    // Not pressed yet: the injection waits for RunFrame.
    EXPECT_FALSE(Input::GetKey("m"));
    engine.RunFrame(kFrame);
    EXPECT_TRUE(Input::GetKeyDown("m"));
    engine.RunFrame(kFrame);
    EXPECT_FALSE(Input::GetKeyDown("m"));
    EXPECT_TRUE(Input::GetKey("m"));
    Input::Reset();
}

}  // namespace
