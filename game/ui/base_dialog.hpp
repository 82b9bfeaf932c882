#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"

namespace engine {
class TweenManager;
}  // namespace engine

namespace wumble {

// The opening animation shared by dialogs, played each time the object becomes active: a fade in
// of its CanvasGroup (when it has one) over 0.3 s (in-out cubic), a flight from
// `startFromTheObject` to its own place over 0.3 s (in quadratic), and after 0.15 s a growth from
// the scale 0.1 to its own scale over 0.15 s (in quadratic). With `setUpdate` the animations run
// on unscaled time.
//
// "Its own" place and scale are those the object had when it was first enabled; a dialog hidden
// in the middle of its animation goes back to them, so the next opening starts from the same
// place.
class BaseDialog : public engine::Component {
  public:
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kMoveSeconds = 0.3f;
    static constexpr float kGrowDelay = 0.15f;
    static constexpr float kGrowSeconds = 0.15f;
    static constexpr float kStartScale = 0.1f;

    // Without a start object the dialog does not fly, it only fades and grows.
    engine::WeakObject startFromTheObject{engine::kOptionalReference};
    // Kept for the scene; the animation does not read it.
    engine::WeakObject startFromTheObject2{engine::kOptionalReference};
    bool setUpdate = false;

    void OnEnable() override;
    void OnDisable() override;

  private:
    void StopAnimation(engine::TweenManager& tweens);

    bool restKnown_ = false;
    engine::Vec2 restPosition_{};
    engine::Vec2 restScale_{1, 1};
};

}  // namespace wumble
