#include "engine/input/input.hpp"

namespace engine {

void InputCollector::Press(Vec2 position) {
    if (frame_.pointer.held) {
        // A second press without a release (a lost release event): end the first press here so
        // every press has its release.
        Release(frame_.pointer.position);
    }
    frame_.pointer.position = position;
    frame_.pointer.down = true;
    frame_.pointer.held = true;
    frame_.pointerEvents.push_back({PointerEvent::Kind::Press, position});
}

void InputCollector::Move(Vec2 position) {
    if (position == frame_.pointer.position) {
        return;
    }
    frame_.pointer.position = position;
    frame_.pointer.moved = true;
    frame_.pointerEvents.push_back({PointerEvent::Kind::Move, position});
}

void InputCollector::Release(Vec2 position) {
    if (!frame_.pointer.held) {
        return;  // a release without a press (it began outside the window): nothing to end
    }
    if (position != frame_.pointer.position) {
        Move(position);
    }
    frame_.pointer.held = false;
    frame_.pointer.up = true;
    frame_.pointerEvents.push_back({PointerEvent::Kind::Release, position});
}

void InputCollector::Pause() {
    if (!paused_) {
        paused_ = true;
        frame_.paused = true;
    }
}

void InputCollector::Resume() {
    if (paused_) {
        paused_ = false;
        frame_.resumed = true;
    }
}

void InputCollector::Focus(bool gained) {
    if (gained) {
        frame_.focusGained = true;
    } else {
        frame_.focusLost = true;
    }
}

InputFrame InputCollector::TakeFrame() {
    InputFrame out = std::move(frame_);
    frame_ = InputFrame{};
    frame_.pointer.position = out.pointer.position;
    frame_.pointer.held = out.pointer.held;
    return out;
}

}  // namespace engine
