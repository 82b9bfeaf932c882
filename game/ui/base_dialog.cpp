/*
 * Plays a dialog's opening animation from its resting place and scale, which are captured once at
 * the first enable. Both enabling and disabling go through StopAnimation, which returns the dialog
 * to that rest state.
 */
#include "game/ui/base_dialog.hpp"

#include "engine/runtime/runtime.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tween.hpp"

namespace wumble {

void BaseDialog::OnEnable() {
    engine::RectTransform& t = transform();
    if (!restKnown_) {
        restKnown_ = true;
        restPosition_ = t.anchoredPosition();
        restScale_ = t.localScale();
    }
    engine::Runtime* runtime = this->runtime();
    if (runtime == nullptr) {
        return;
    }
    engine::TweenManager& tweens = runtime->tweens();
    // Has to follow the capture above, since it writes the rest values back to the transform.
    StopAnimation(tweens);

    if (auto* group = gameObject().GetComponent<engine::CanvasGroup>()) {
        group->alpha(0.0f);
        engine::DOFade(tweens, *group, 1.0f, kFadeSeconds)
            .SetEase(engine::Ease::InOutCubic)
            .SetUpdate(setUpdate);
    }
    if (engine::GameObject* from = startFromTheObject.get()) {
        // The destination is read before the next line moves the dialog to its start.
        const engine::Vec2 target = t.worldPosition();
        t.worldPosition(from->transform().worldPosition());
        engine::DOMove(tweens, t, target, kMoveSeconds)
            .SetEase(engine::Ease::InQuad)
            .SetUpdate(setUpdate);
    }
    // Set at once because the growth waits 0.15 s; it then ends at 0.3 s, together with the fade.
    t.localScale({kStartScale, kStartScale});
    engine::DOScale(tweens, t, restScale_, kGrowSeconds)
        .SetDelay(kGrowDelay)
        .SetEase(engine::Ease::InQuad)
        .SetUpdate(setUpdate);
}

void BaseDialog::OnDisable() {
    if (engine::Runtime* runtime = this->runtime()) {
        StopAnimation(runtime->tweens());
    }
}

void BaseDialog::StopAnimation(engine::TweenManager& tweens) {
    engine::RectTransform& t = transform();
    tweens.KillTarget(&t);
    t.anchoredPosition(restPosition_);
    t.localScale(restScale_);
    if (auto* group = gameObject().GetComponent<engine::CanvasGroup>()) {
        // The fade is registered under the group's own target, so killing the transform's tweens
        // does not stop it.
        tweens.KillTarget(engine::TweenTargetOf(*group));
        group->alpha(1.0f);
    }
}

}  // namespace wumble
