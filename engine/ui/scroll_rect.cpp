/*
 * Moves a content object under a viewport by drag, by gliding after release, or by setting a
 * normalized position. The drag handlers place the content relative to where the drag began, while
 * Update measures the resulting speed and, once the drag ends, spends it on the glide. These moves
 * go through MoveContent, which emits onValueChanged, and ClampOffset supplies the correction that
 * follows a drag step or a glide.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

namespace {

// The offset along one axis that keeps [start, start + length] covering [viewStart, viewStart +
// viewLength]; content shorter than the view is aligned to the view's start.
float ClampAxis(float start, float length, float viewStart, float viewLength) {
    // With a view from 0 to 100 and content 300 long, start may range from -200 to 0: a start of
    // 30 gives -30, -250 gives 50 and -50 gives 0. Shorter content leaves early because lowest
    // would then exceed viewStart, and std::clamp needs its bounds in order.
    if (length <= viewLength) {
        return viewStart - start;
    }
    const float lowest = viewStart + viewLength - length;
    return std::clamp(start, lowest, viewStart) - start;
}

}  // namespace

GameObject* ScrollRect::viewport() const {
    GameObject* v = viewport_.get();
    return v != nullptr ? v : &gameObject();
}

void ScrollRect::viewport(GameObject* object) {
    viewport_.Reset(object);
    EnsureMask();
}

void ScrollRect::Awake() {
    EnsureMask();
}

void ScrollRect::EnsureMask() {
    GameObject* v = viewport();
    if (v->GetComponent<RectMask>() == nullptr) {
        v->AddComponent<RectMask>();
    }
}

// Forgetting the previous position keeps the first Update after re-enabling from reading a move
// made in between as speed. A drag cut off here stays ended, as OnDrag ignores events until the
// next OnBeginDrag.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    hasPrevious_ = false;
}

Vec2 ScrollRect::ContentPosition() const {
    const GameObject* c = content();
    return c != nullptr ? c->transform().worldPosition() : Vec2{};
}

Vec2 ScrollRect::ClampOffset() const {
    const GameObject* c = content();
    if (c == nullptr || movementType_ != MovementType::Clamped) {
        return {};
    }
    const Rect content = c->transform().WorldRect();
    const Rect view = viewport()->transform().WorldRect();
    Vec2 offset{};
    if (horizontal_) {
        offset.x = ClampAxis(content.x, content.width, view.x, view.width);
    }
    if (vertical_) {
        offset.y = ClampAxis(content.y, content.height, view.y, view.height);
    }
    return offset;
}

void ScrollRect::MoveContent(Vec2 worldDelta) {
    GameObject* c = content();
    // A zero move returns before the signal, so Update can call this every frame without listeners
    // hearing about content at rest.
    if (c == nullptr || (worldDelta.x == 0.0f && worldDelta.y == 0.0f)) {
        return;
    }
    RectTransform& t = c->transform();
    t.worldPosition(t.worldPosition() + worldDelta);
    onValueChanged.Emit(normalizedPosition());
}

float ScrollRect::verticalNormalizedPosition() const {
    const GameObject* c = content();
    if (c == nullptr) {
        return 1.0f;
    }
    const Rect content = c->transform().WorldRect();
    const Rect view = viewport()->transform().WorldRect();
    const float range = content.height - view.height;
    if (range <= 0.0f) {
        return 1.0f;
    }
    // y grows downward: with content 300 tall, a view 100 tall at y 0 and content.y at -50, the
    // range is 200 and the result is 1 - 50 / 200 = 0.75.
    return 1.0f - (view.y - content.y) / range;
}

void ScrollRect::verticalNormalizedPosition(float value) {
    const GameObject* c = content();
    if (c == nullptr) {
        return;
    }
    const Rect content = c->transform().WorldRect();
    const Rect view = viewport()->transform().WorldRect();
    const float range = std::max(0.0f, content.height - view.height);
    const float targetY = view.y - (1.0f - std::clamp(value, 0.0f, 1.0f)) * range;
    MoveContent({0.0f, targetY - content.y});
}

float ScrollRect::horizontalNormalizedPosition() const {
    const GameObject* c = content();
    if (c == nullptr) {
        return 0.0f;
    }
    const Rect content = c->transform().WorldRect();
    const Rect view = viewport()->transform().WorldRect();
    const float range = content.width - view.width;
    if (range <= 0.0f) {
        return 0.0f;
    }
    return (view.x - content.x) / range;
}

void ScrollRect::horizontalNormalizedPosition(float value) {
    const GameObject* c = content();
    if (c == nullptr) {
        return;
    }
    const Rect content = c->transform().WorldRect();
    const Rect view = viewport()->transform().WorldRect();
    const float range = std::max(0.0f, content.width - view.width);
    const float targetX = view.x - std::clamp(value, 0.0f, 1.0f) * range;
    MoveContent({targetX - content.x, 0.0f});
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (content() == nullptr) {
        return;
    }
    dragging_ = true;
    velocity_ = {};
    // From the press, not from where the drag threshold was crossed: the content stays under
    // the finger.
    pointerStart_ = data.pressPosition;
    contentStart_ = ContentPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || content() == nullptr) {
        return;
    }
    // Computed from the drag's start rather than the last event, so travel past a clamped edge
    // still counts: the pointer has to come back by that much before the content moves again.
    Vec2 target = contentStart_ + (data.position - pointerStart_);
    const Vec2 current = ContentPosition();
    if (!horizontal_) {
        target.x = current.x;
    }
    if (!vertical_) {
        target.y = current.y;
    }
    MoveContent(target - current);
    MoveContent(ClampOffset());
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::Update() {
    if (content() == nullptr) {
        hasPrevious_ = false;
        return;
    }
    const float dt = Time::Instance().unscaledDeltaTime();
    const Vec2 position = ContentPosition();
    if (dt > 0.0f) {
        if (dragging_) {
            if (hasPrevious_) {
                // Smoothed, so one uneven frame does not decide the throw.
                const Vec2 frameVelocity = (position - previousPosition_) * (1.0f / dt);
                // The weight is 0.16 for a 16 ms frame and reaches 1 at 100 ms, where the new
                // sample replaces the old speed.
                velocity_ = Lerp(velocity_, frameVelocity, std::min(1.0f, dt * 10.0f));
            }
        } else if (inertia_ && (velocity_.x != 0.0f || velocity_.y != 0.0f)) {
            // The power makes the slowdown independent of frame rate: at a rate of 0.135, two
            // half-second steps keep about 0.367 each, together the same 0.135 as one full second.
            const float keep = std::pow(decelerationRate_, dt);
            velocity_ = velocity_ * keep;
            if (std::abs(velocity_.x) < kStopSpeed || !horizontal_) {
                velocity_.x = 0.0f;
            }
            if (std::abs(velocity_.y) < kStopSpeed || !vertical_) {
                velocity_.y = 0.0f;
            }
            MoveContent(velocity_ * dt);
        } else if (!inertia_) {
            velocity_ = {};
        }
    }
    if (!dragging_) {
        // Also catches content that changed size or was moved from outside.
        const Vec2 offset = ClampOffset();
        if (offset.x != 0.0f) {
            velocity_.x = 0.0f;
        }
        if (offset.y != 0.0f) {
            velocity_.y = 0.0f;
        }
        MoveContent(offset);
    }
    // Read again after the glide and the clamp, so that the next sample counts just the movement
    // made since this frame.
    previousPosition_ = ContentPosition();
    hasPrevious_ = true;
}

}  // namespace engine
