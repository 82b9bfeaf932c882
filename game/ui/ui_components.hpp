#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/period_timer.hpp"

namespace engine {
class CanvasGroup;
class Image;
class Text;
class TweenManager;
}  // namespace engine

// Small components that screens attach to their objects. None has game logic; each is defined
// by its timing and numbers so that every screen feels the same.
namespace wumble {

// Plays the button's animation every `animatorTime` seconds; buttons of one screen start out of
// step (a random shift of up to a second either way). The animator receives the trigger "play";
// without one the object pulses (scale 1.1 and back in 0.6 seconds).
class BtnAnim : public engine::Component {
  public:
    static constexpr float kPulseSeconds = 0.6f;

    std::function<void(std::string_view trigger)> btnAnimator;
    float animatorTime = 2.0f;
    float time_ = 0.0f;

    void Start() override;
    void Update() override;

  private:
    void Pulse();

    PeriodTimer clock_;  // adds the frame times to time_
};

// Presses its object down to 0.95 while the pointer holds it, back to 1 on release, 0.1 s each.
class ButtonScale : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
  public:
    static constexpr float kPressedScale = 0.95f;
    static constexpr float kSeconds = 0.1f;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnDisable() override;

  private:
    void ScaleTo(float scale);
};

// Breathes while enabled: from scale 1 to 1.1 in 0.6 s and back, endlessly.
class ButtonScaleYoYo : public engine::Component {
  public:
    static constexpr float kScale = 1.1f;
    static constexpr float kSeconds = 0.6f;

    void OnEnable() override;
    void OnDisable() override;
};

// The close button's entrance, each time it is enabled: it grows from nothing to its own scale
// (0.5 s after 0.02 s, in-out cubic) and turns from 180 degrees to its own rotation (0.5 s after
// 0.12 s, out quartic). With `setUpdate` on unscaled time. "Its own" scale and rotation are
// those it had when first enabled, so an entrance cut short does not shrink the next one.
class CloseButton : public engine::Component {
  public:
    static constexpr float kSeconds = 0.5f;
    static constexpr float kScaleDelay = 0.02f;
    static constexpr float kRotateDelay = 0.12f;

    bool setUpdate = false;

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool restKnown_ = false;
    engine::Vec2 restScale_{1, 1};
    float restRotation_ = 0.0f;
};

// A backdrop's entrance, each time it is enabled: its image's opacity goes to 0 at once, then to
// 0.7 in 0.4 s (unscaled time with `setUpdate`).
class MaskFadeIn : public engine::Component {
  public:
    static constexpr float kAlpha = 0.7f;
    static constexpr float kSeconds = 0.4f;

    bool setUpdate = false;

    void OnEnable() override;
    void OnDisable() override;
};

// Drives a group's opacity towards `uiAlpha` by `alphaSpeed` × frame time of the remaining
// distance each frame, snapping within 0.01. The group blocks pointer hits only while it fades;
// once the target is reached it lets them through, also when fully visible.
class FadeInFadeOut : public engine::Component {
  public:
    static constexpr float kSnap = 0.01f;

    float uiAlpha = 1.0f;
    float alphaSpeed = 8.0f;
    engine::WeakRef<engine::CanvasGroup> canvasGroup;

    void FadeIn() { uiAlpha = 1.0f; }
    void FadeOut() { uiAlpha = 0.0f; }

    void Start() override;
    void Update() override;
};

// A bar whose width shows a share of `max`, with an optional "current/max" text.
class CustomProgress : public engine::Component {
  public:
    engine::WeakObject progressRectTransform;
    engine::WeakRef<engine::Text> progressText;
    float maxLength = 0.0f;
    std::int32_t max = 0;

    void SetMax(std::int32_t value) { max = value; }
    // Ignored below 0. The share is current / max capped at 1 (0 while max is 0 or less).
    void SetCurrent(std::int32_t current);
    // Ignored outside [0, 1]: the bar's width becomes maxLength × progress, its height stays.
    void SetProgress(float progress);
};

// Sorting-order fix: with `isUI` its object gets a drawing layer of its own (a Canvas that
// overrides its parents' sorting) at `order`; without it, every layer below its object takes
// `order`. Applied when it starts and on Refresh while `canRefresh`.
class UIDepth : public engine::Component {
  public:
    bool isUI = true;
    bool canRefresh = true;
    std::int32_t order = 0;

    void Start() override;
    void Refresh();

  private:
    void Apply();
};

// On its first frame it deactivates its object and activates its object's first child.
class DisactiveAfterStart : public engine::Component {
  public:
    bool isSet = true;

    void Update() override;
};

// Spins its object about the view axis at `speed` degrees per second: counter-clockwise on
// screen with `isReverse`, clockwise otherwise.
class ObjectRotate : public engine::Component {
  public:
    bool isReverse = true;
    float speed = 50.0f;

    void Update() override;
};

// Wiggles `target` forever: 0.4 s still, to -10 degrees and back, to +10 and back (0.05 s each
// leg), 0.4 s still. Degrees as the view axis counts them (counter-clockwise on screen).
class ShakeTween : public engine::Component {
  public:
    static constexpr float kPause = 0.4f;
    static constexpr float kLeg = 0.05f;
    static constexpr float kAngle = 10.0f;

    engine::WeakObject target;
    engine::Sequence seq;

    void Start() override;
    void OnDestroy() override;
};

class AbstractCellController;

// A record shown by a cell of a pooled list. The list owns its records; a record that goes away
// unlinks itself from its cell.
class AbstractCellData {
  public:
    AbstractCellData() = default;
    AbstractCellData(const AbstractCellData&) = delete;
    AbstractCellData& operator=(const AbstractCellData&) = delete;
    virtual ~AbstractCellData();

    engine::WeakRef<AbstractCellController> CellControllerRef;

    // Asks its cell, if any, to redraw.
    void UpdateCellController();
};

// A cell of a pooled list: shows one record at a time.
class AbstractCellController : public engine::Component {
  public:
    AbstractCellData* Data = nullptr;

    // Shows `data`: the base stores it and links the record back to this cell (a record shown
    // before is unlinked). Overrides draw and call the base.
    virtual void UpdateCell(AbstractCellData* data);
    // Redraws with the stored record when there is one.
    void UpdateCell();
    void OnDestroy() override;
};

}  // namespace wumble
