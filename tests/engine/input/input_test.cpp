/*
 * Checks how raw input is gathered into one InputFrame per TakeFrame call. The first tests drive
 * InputCollector directly; the later ones build SDL events by hand, pass them to SdlInput::Handle
 * with a null window and read the frame from its collector. TakeFrame hands over the edges and
 * events since the previous call and clears them, while the held and paused states carry over. The
 * number and place of the TakeFrame calls are therefore part of each test, and some frames are
 * taken just to empty the collector.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/input.hpp"
#include "engine/input/sdl_input.hpp"

namespace engine {
namespace {

using Kind = PointerEvent::Kind;

TEST(InputCollector, PressMoveReleaseAcrossFrames) {
    InputCollector in;
    in.Press({10, 20});
    InputFrame f1 = in.TakeFrame();
    EXPECT_TRUE(f1.pointer.down);
    EXPECT_TRUE(f1.pointer.held);
    EXPECT_FALSE(f1.pointer.up);
    EXPECT_EQ(f1.pointer.position, (Vec2{10, 20}));
    // A press gives a single event, with no Move to its position in front.
    ASSERT_EQ(f1.pointerEvents.size(), 1u);

    InputFrame idle = in.TakeFrame();  // held carries over, edges do not
    EXPECT_TRUE(idle.pointer.held);
    EXPECT_FALSE(idle.pointer.down);
    EXPECT_FALSE(idle.pointer.moved);
    EXPECT_TRUE(idle.pointerEvents.empty());
    EXPECT_EQ(idle.pointer.position, (Vec2{10, 20}));

    in.Move({15, 25});
    in.Release({30, 40});  // released elsewhere: a move to there comes first
    InputFrame f3 = in.TakeFrame();
    EXPECT_TRUE(f3.pointer.up);
    EXPECT_FALSE(f3.pointer.held);
    EXPECT_TRUE(f3.pointer.moved);
    // Two calls give three events: the pointer was last at {15, 25}, so the release at {30, 40}
    // brings its own Move.
    const std::vector<PointerEvent> expected = {
        {Kind::Move, {15, 25}}, {Kind::Move, {30, 40}}, {Kind::Release, {30, 40}}};
    EXPECT_EQ(f3.pointerEvents, expected);
}

// The held flag is the state at the end of the frame, so a tap that starts and ends within one
// frame shows down and up but not held. Code that polls held alone would miss it. The release is
// at the press position, so no Move is added.
TEST(InputCollector, QuickTapInOneFrameKeepsBothEdgesInOrder) {
    InputCollector in;
    in.Press({5, 5});
    in.Release({5, 5});
    const InputFrame f = in.TakeFrame();
    EXPECT_TRUE(f.pointer.down);
    EXPECT_TRUE(f.pointer.up);
    EXPECT_FALSE(f.pointer.held);
    const std::vector<PointerEvent> expected = {{Kind::Press, {5, 5}}, {Kind::Release, {5, 5}}};
    EXPECT_EQ(f.pointerEvents, expected);
}

TEST(InputCollector, UnpairedEdgesStayConsistent) {
    InputCollector in;
    in.Release({1, 1});  // never pressed: ignored
    InputFrame f = in.TakeFrame();
    EXPECT_FALSE(f.pointer.up);
    EXPECT_TRUE(f.pointerEvents.empty());

    in.Press({1, 1});
    in.Press({9, 9});  // the first release was lost: it is supplied
    f = in.TakeFrame();
    // Presses and releases must alternate. The supplied release is at {1, 1}, where the pointer
    // last was, and not at the new press {9, 9}; the second press is still open, so held stays
    // true.
    const std::vector<PointerEvent> expected = {
        {Kind::Press, {1, 1}}, {Kind::Release, {1, 1}}, {Kind::Press, {9, 9}}};
    EXPECT_EQ(f.pointerEvents, expected);
    EXPECT_TRUE(f.pointer.held);
}

TEST(InputCollector, PauseAndResumeAreReportedOncePerChange) {
    InputCollector in;
    in.Resume();  // not paused: nothing
    EXPECT_FALSE(in.TakeFrame().resumed);
    in.Pause();
    in.Pause();
    InputFrame f = in.TakeFrame();
    EXPECT_TRUE(f.paused);
    // The paused state outlives the frame that reported it; the flag in the frame does not. That
    // is why a further Pause reports nothing until a Resume has come between.
    EXPECT_TRUE(in.isPaused());
    in.Pause();
    EXPECT_FALSE(in.TakeFrame().paused);
    in.Resume();
    f = in.TakeFrame();
    EXPECT_TRUE(f.resumed);
    EXPECT_FALSE(f.paused);
}

// The default which of 0 stands for an ordinary mouse. SDL puts SDL_TOUCH_MOUSEID there for mouse
// events that it makes up from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1. The default touch id stands
// for a real touch device, as opposed to SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Sets the scancode but not the key symbol, so these tests hold only while Handle goes by the
// scancode.
SDL_Event Key(SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// SDL uses one event type for all window changes and tells them apart by window.event. The data
// fields are not filled in, so a resize event from here carries no size.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Without a window, positions pass through unmapped (mouse in pixels, touch normalised).
TEST(SdlInput, MouseLeftButtonOnlyAndNotTouchEchoes) {
    SdlInput input;
    // The right button is ignored, and so is a left press that SDL derived from a touch. The touch
    // also arrives as a finger event, so taking both would press twice.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), nullptr);
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                 nullptr);
    EXPECT_TRUE(input.collector().TakeFrame().pointerEvents.empty());

    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), nullptr);
    // The button mask is not filled in, so the expected Move cannot depend on it.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = 22;
    input.Handle(motion, nullptr);
    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 12, 22), nullptr);
    const InputFrame f = input.collector().TakeFrame();
    const std::vector<PointerEvent> expected = {
        {Kind::Press, {10, 20}}, {Kind::Move, {12, 22}}, {Kind::Release, {12, 22}}};
    EXPECT_EQ(f.pointerEvents, expected);
}

TEST(SdlInput, FirstFingerOnlyAndNotMouseEchoes) {
    SdlInput input;
    // The reverse echo: a finger event that SDL made up from the mouse, which the mouse events
    // already cover.
    input.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), nullptr);
    EXPECT_TRUE(input.collector().TakeFrame().pointerEvents.empty());

    input.Handle(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), nullptr);
    input.Handle(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), nullptr);    // second finger: ignored
    input.Handle(Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), nullptr);  // ignored
    input.Handle(Finger(SDL_FINGERUP, 2, 0.8f, 0.8f), nullptr);      // ignored
    // Finger 1 still leads after finger 2 has come and gone. Had the lift of finger 2 ended the
    // press, this Move would follow a Release and held would be false.
    input.Handle(Finger(SDL_FINGERMOTION, 1, 0.3f, 0.5f), nullptr);
    InputFrame f = input.collector().TakeFrame();
    const std::vector<PointerEvent> expected = {{Kind::Press, {0.25f, 0.5f}},
                                                {Kind::Move, {0.3f, 0.5f}}};
    EXPECT_EQ(f.pointerEvents, expected);
    EXPECT_TRUE(f.pointer.held);
    input.Handle(Finger(SDL_FINGERUP, 1, 0.3f, 0.5f), nullptr);
    f = input.collector().TakeFrame();
    EXPECT_TRUE(f.pointer.up);
    // After the first finger lifted, a new finger leads.
    input.Handle(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f), nullptr);
    EXPECT_TRUE(input.collector().TakeFrame().pointer.down);
}

TEST(SdlInput, KeysWindowAndAppEvents) {
    const struct {
        const char* name;
        SDL_Event event;
        // A pointer to member, so that each row names the one frame flag its event must set. The
        // other flags are not checked.
        bool InputFrame::*flag;
    } cases[] = {
        {"escape", Key(SDL_SCANCODE_ESCAPE), &InputFrame::backPressed},
        {"android back", Key(SDL_SCANCODE_AC_BACK), &InputFrame::backPressed},
        {"quit",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             return e;
         }(),
         &InputFrame::quitRequested},
        {"close", WindowEvent(SDL_WINDOWEVENT_CLOSE), &InputFrame::quitRequested},
        {"minimise", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), &InputFrame::paused},
        {"background",
         [] {
             // Going to the background sets the same flag as minimising.
             SDL_Event e{};
             e.type = SDL_APP_WILLENTERBACKGROUND;
             return e;
         }(),
         &InputFrame::paused},
        {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), &InputFrame::focusGained},
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), &InputFrame::focusLost},
        {"resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), &InputFrame::resized},
    };
    for (const auto& c : cases) {
        // A new input per row, because a pause is reported once per change: after the "minimise"
        // row, a shared one would already be paused and the "background" row would fail.
        SdlInput input;
        input.Handle(c.event, nullptr);
        EXPECT_TRUE(input.collector().TakeFrame().*c.flag) << c.name;
    }
    SdlInput input;
    input.Handle(Key(SDL_SCANCODE_ESCAPE, 1), nullptr);  // auto-repeat is not a new press
    input.Handle(Key(SDL_SCANCODE_A), nullptr);
    EXPECT_FALSE(input.collector().TakeFrame().backPressed);
    input.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED), nullptr);  // restore without minimise
    EXPECT_FALSE(input.collector().TakeFrame().resumed);
    // The frame with the paused flag is taken and dropped, but the paused state remains, so the
    // restore that follows counts as a change, unlike the one above.
    input.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), nullptr);
    (void)input.collector().TakeFrame();
    input.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED), nullptr);
    EXPECT_TRUE(input.collector().TakeFrame().resumed);
}

// Once the window loses focus or is minimised, the release may never arrive, so Handle ends the
// open press itself. Otherwise the pointer would stay held until the next press.
TEST(SdlInput, HeldPressEndsWhenTheWindowGoesAway) {
    const Uint8 events[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED};
    for (const Uint8 what : events) {
        SdlInput input;
        // The frame with the press is taken first, so the up edge checked below comes from the
        // window event alone.
        input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), nullptr);
        (void)input.collector().TakeFrame();
        input.Handle(WindowEvent(what), nullptr);
        const InputFrame f = input.collector().TakeFrame();
        EXPECT_TRUE(f.pointer.up) << int(what);
        EXPECT_FALSE(f.pointer.held) << int(what);
        // The late release from SDL, if it comes, is not a second release.
        input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 10, 10), nullptr);
        // The press is already closed, so the late button-up is treated like a release without a
        // press.
        EXPECT_FALSE(input.collector().TakeFrame().pointer.up) << int(what);
    }
    SdlInput touch;
    touch.Handle(Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), nullptr);
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    touch.Handle(background, nullptr);
    // One frame carries both the release and the pause. A reader that skips the pointer when
    // paused is set would miss the end of the press.
    const InputFrame f = touch.collector().TakeFrame();
    EXPECT_TRUE(f.pointer.up);
    EXPECT_TRUE(f.paused);
}

}  // namespace
}  // namespace engine
