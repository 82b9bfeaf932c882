#pragma once

#include <string>

#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"

namespace wumble {

// The on-screen message banner: a text on a background that fades in, stays, and fades out (or,
// for a boost message, flies into the boost area). The scene builds the banner and hands over its
// parts, which must live on the banner's object or its children.
class MessageHandler : public engine::Component {
  public:
    // Opacity change per second of the fade in and the plain fade out.
    static constexpr float kFadeSpeed = 3.0f;
    // The boost fly-out: offset right of the boost area, its durations and target scale.
    static constexpr float kBuffOffsetX = 16.0f;
    static constexpr float kBuffMoveSeconds = 0.3f;
    static constexpr float kBuffFadeDelay = 0.2f;
    static constexpr float kBuffFadeSeconds = 0.1f;
    static constexpr engine::Vec2 kBuffScale{0.001f, 0.1f};

    // The banner of the scene; nullptr when none exists.
    static MessageHandler* instance;

    // `buffArea` may be null: a boost message then fades out like any other.
    MessageHandler(engine::TweenManager& tweens, engine::Text& text, engine::Image& background,
                   const engine::RectTransform* buffArea);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Shows `text` in `color` for `duration` seconds after its fade in. The text shown last is
    // ignored until the banner has gone; an inactive banner only takes the text.
    void ShowMessage(const std::string& text, float duration, engine::Color color, bool isBuff);

    [[nodiscard]] const std::string& lastText() const { return lastText_; }

  private:
    engine::Routine Play(float duration, bool isBuff);
    void SetOpacity(float alpha);
    void StopAnimations();
    void ResetBanner();

    engine::TweenManager& tweens_;
    engine::Text& text_;
    engine::Image& background_;
    const engine::RectTransform* buffArea_;
    engine::Vec2 rememberedPosition_{};
    std::string lastText_;
    engine::RoutineHandle routine_{};
    bool playing_ = false;
};

}  // namespace wumble
