#pragma once

#include <cstdint>

#include "engine/input/input.hpp"
#include "engine/render/window.hpp"

union SDL_Event;

namespace engine {

// Input from SDL's event queue: the left mouse button, or the first finger of a touch screen
// (further fingers are ignored until it lifts), Escape and the Android back key as "back", the
// window's close button and the system's quit as "quit", minimise/restore and the app's
// background/foreground as pause/resume, focus and resize. Positions are mapped through the
// window's letterbox into design units. A press still held when the window loses focus, is
// minimised or goes to the background is released there at its last position: SDL may never
// deliver that release, and a drag must not stay held for ever.
class SdlInput {
  public:
    // Drains SDL's queue and returns this frame's record. Resizes refresh `window`'s sizes.
    [[nodiscard]] InputFrame Poll(Window& window);
    // One event (exposed for tests that push synthetic events).
    void Handle(const SDL_Event& event, Window* window);

    [[nodiscard]] InputCollector& collector() { return collector_; }

  private:
    void EndPress();
    [[nodiscard]] Vec2 MouseToDesign(const Window* window, int x, int y) const;
    [[nodiscard]] Vec2 TouchToDesign(const Window* window, float x, float y) const;

    InputCollector collector_;
    bool fingerActive_ = false;
    std::int64_t finger_ = 0;
    bool mouseHeld_ = false;
};

}  // namespace engine
