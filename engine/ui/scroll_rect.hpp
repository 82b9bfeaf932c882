#pragma once

#include "engine/ui/event_system.hpp"
#include "engine/ui/signal.hpp"
#include "engine/ui/weak_ref.hpp"

namespace engine {

// A scroll view: dragging moves its `content` object inside its `viewport` (its own object unless
// set) along the enabled axes. Released with speed, the content glides on and slows down
// (inertia). Clamped movement keeps the content covering the viewport: it never shows space
// beyond the content's edges, and content smaller than the viewport stays at the top-left. The
// viewport clips what it shows (a RectMask is added to it when it has none). Motion uses
// unscaled frame time, so a paused game still scrolls.
class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    enum class MovementType { Unrestricted, Clamped };

    // Fraction of the speed kept after one second of gliding.
    static constexpr float kDefaultDecelerationRate = 0.135f;
    // Below this speed (design pixels per second) gliding stops.
    static constexpr float kStopSpeed = 1.0f;

    // Emitted with (horizontalNormalizedPosition, verticalNormalizedPosition) whenever the content
    // moved.
    Signal<Vec2> onValueChanged;

    [[nodiscard]] GameObject* content() const { return content_.get(); }
    void content(GameObject* object) { content_.Reset(object); }
    [[nodiscard]] GameObject* viewport() const;
    void viewport(GameObject* object);

    [[nodiscard]] bool horizontal() const { return horizontal_; }
    void horizontal(bool value) { horizontal_ = value; }
    [[nodiscard]] bool vertical() const { return vertical_; }
    void vertical(bool value) { vertical_ = value; }
    [[nodiscard]] MovementType movementType() const { return movementType_; }
    void movementType(MovementType type) { movementType_ = type; }
    [[nodiscard]] bool inertia() const { return inertia_; }
    void inertia(bool value) { inertia_ = value; }
    [[nodiscard]] float decelerationRate() const { return decelerationRate_; }
    void decelerationRate(float rate) { decelerationRate_ = rate; }

    // Design pixels per second.
    [[nodiscard]] Vec2 velocity() const { return velocity_; }
    void velocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }

    // 1 with the content's top at the viewport's top, 0 with its bottom at the viewport's
    // bottom; 1 when the content is not taller than the viewport. Setting clamps to [0, 1].
    [[nodiscard]] float verticalNormalizedPosition() const;
    void verticalNormalizedPosition(float value);
    // 0 with the content's left edge at the viewport's left edge, 1 with its right edge at the
    // viewport's right edge; 0 when the content is not wider than the viewport.
    [[nodiscard]] float horizontalNormalizedPosition() const;
    void horizontalNormalizedPosition(float value);
    [[nodiscard]] Vec2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

  private:
    // The move that brings the content back within the clamped bounds (zero when inside).
    [[nodiscard]] Vec2 ClampOffset() const;
    void MoveContent(Vec2 worldDelta);
    void EnsureMask();
    [[nodiscard]] Vec2 ContentPosition() const;

    WeakObject content_;
    WeakObject viewport_{kOptionalReference};  // unset: its own object
    bool horizontal_ = false;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Clamped;
    bool inertia_ = true;
    float decelerationRate_ = kDefaultDecelerationRate;
    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 previousPosition_{};
    bool hasPrevious_ = false;
};

}  // namespace engine
