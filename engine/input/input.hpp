#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// The pointer (left mouse button or the first finger) as the frame sees it, in design units.
struct PointerState {
    Vec2 position{};     // last known position
    bool down = false;   // pressed during this frame
    bool held = false;   // pressed at the end of this frame
    bool up = false;     // released during this frame
    bool moved = false;  // moved during this frame
};

// One pointer change, in the order it happened during the frame. A press and its release inside
// one frame (a quick tap) appear as two events, so nothing is lost between frames.
struct PointerEvent {
    enum class Kind { Press, Move, Release };
    Kind kind = Kind::Move;
    Vec2 position{};
    friend constexpr bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// Everything the frame loop needs from input for one frame. SDL events and the script console
// produce the same record through InputCollector.
struct InputFrame {
    PointerState pointer;
    std::vector<PointerEvent> pointerEvents;
    bool backPressed = false;    // Escape, or the Android back key
    bool quitRequested = false;  // the window was closed or the system asks the app to quit
    bool paused = false;         // minimised / sent to the background during this frame
    bool resumed = false;        // restored / back in the foreground during this frame
    bool focusGained = false;
    bool focusLost = false;
    bool resized = false;  // the window changed size (its mapping to design units changed)
};

// Gathers input of one frame from any source. Press/Move/Release take design coordinates.
// TakeFrame hands over the frame's record and starts the next one; the held state and the
// position carry over.
class InputCollector {
  public:
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position);
    void Back() { frame_.backPressed = true; }
    void Quit() { frame_.quitRequested = true; }
    // Pause on minimise or background, resume on restore; a repeated pause (or resume) without
    // the other in between is reported once.
    void Pause();
    void Resume();
    void Focus(bool gained);
    void Resized() { frame_.resized = true; }

    [[nodiscard]] bool held() const { return frame_.pointer.held; }
    [[nodiscard]] bool isPaused() const { return paused_; }
    [[nodiscard]] Vec2 position() const { return frame_.pointer.position; }

    [[nodiscard]] InputFrame TakeFrame();

  private:
    InputFrame frame_;
    bool paused_ = false;
};

}  // namespace engine
