/*
 * Translates SDL events into calls on an InputCollector, which builds the frame's record. Poll
 * feeds each queued event to Handle and takes the record once the queue is empty. Mouse and touch
 * share one pointer: whichever presses first owns it, marked by mouseHeld_ or fingerActive_, and
 * the two flags are never true together. Ownership ends with the matching release or with
 * EndPress. Handle also works without a window, in which case positions stay unmapped and window
 * events are not filtered by id.
 */
#include "engine/input/sdl_input.hpp"

#include <SDL.h>

namespace engine {

Vec2 SdlInput::MouseToDesign(const Window* window, int x, int y) const {
    const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    return window != nullptr ? window->WindowToDesign(p) : p;
}

// SDL gives finger positions as fractions of the window, not pixels, hence a different mapping
// from the mouse's. Without a window the fractions pass through unchanged.
Vec2 SdlInput::TouchToDesign(const Window* window, float x, float y) const {
    return window != nullptr ? window->NormalizedToDesign({x, y}) : Vec2{x, y};
}

// Clearing the flags makes a real release that still arrives later a no-op, since the button-up
// and finger-up cases require them. It also makes a second call harmless, for example when a
// minimise is followed by a loss of focus.
void SdlInput::EndPress() {
    if (mouseHeld_ || fingerActive_) {
        mouseHeld_ = false;
        fingerActive_ = false;
        collector_.Release(collector_.position());
    }
}

InputFrame SdlInput::Poll(Window& window) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Handle(event, &window);
    }
    // Taken only after the queue is drained, so a press and release that were both waiting end up
    // in the same frame, in order.
    return collector_.TakeFrame();
}

void SdlInput::Handle(const SDL_Event& event, Window* window) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            collector_.Quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            EndPress();
            collector_.Pause();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            collector_.Resume();
            break;
        case SDL_WINDOWEVENT:
            // Events of another window must not pause, resize or quit this one.
            if (window != nullptr && event.window.windowID != window->id()) {
                break;
            }
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    collector_.Quit();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    EndPress();
                    collector_.Pause();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    collector_.Resume();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    collector_.Focus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    EndPress();
                    collector_.Focus(false);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    if (window != nullptr) {
                        window->RequestRepaint();
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (window != nullptr) {
                        // Refreshed at once, not after the drain, so pointer events later in the
                        // same queue are mapped after the refresh.
                        window->RefreshSize();
                    }
                    collector_.Resized();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // A held key sends repeated key-down events; skipping those makes one long press count
            // as a single back.
            if (event.key.repeat == 0 && (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                          event.key.keysym.scancode == SDL_SCANCODE_AC_BACK)) {
                collector_.Back();
            }
            break;
        // Mouse events that SDL synthesises from touches are skipped: the touch itself counts.
        case SDL_MOUSEBUTTONDOWN:
            // A button pressed while a finger owns the pointer is ignored, and so is its release,
            // because mouseHeld_ stays false.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                !fingerActive_) {
                mouseHeld_ = true;
                collector_.Press(MouseToDesign(window, event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                mouseHeld_) {
                mouseHeld_ = false;
                collector_.Release(MouseToDesign(window, event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // No held button is needed: hovering keeps the position current. While a finger is
            // down, mouse motion would drag that finger's press away, so it is dropped.
            if (event.motion.which != SDL_TOUCH_MOUSEID && !fingerActive_) {
                collector_.Move(MouseToDesign(window, event.motion.x, event.motion.y));
            }
            break;
        // Touches that SDL synthesises from the mouse are skipped likewise.
        case SDL_FINGERDOWN:
            // The id is remembered so that later events can be matched. If finger 7 presses and
            // finger 9 lands after it, 9 is ignored; when 7 lifts, 9 does not take over and has to
            // touch down again.
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID && !fingerActive_ && !mouseHeld_) {
                fingerActive_ = true;
                finger_ = event.tfinger.fingerId;
                collector_.Press(TouchToDesign(window, event.tfinger.x, event.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID && fingerActive_ &&
                event.tfinger.fingerId == finger_) {
                collector_.Move(TouchToDesign(window, event.tfinger.x, event.tfinger.y));
            }
            break;
        case SDL_FINGERUP:
            // finger_ keeps its old value after a lift, so an id match means something only while
            // fingerActive_ is true.
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID && fingerActive_ &&
                event.tfinger.fingerId == finger_) {
                fingerActive_ = false;
                collector_.Release(TouchToDesign(window, event.tfinger.x, event.tfinger.y));
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
