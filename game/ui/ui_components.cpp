/*
 * Small behaviours for interface objects: pulsing and pressed buttons, opening animations, fades,
 * progress bars, sorting order, rotation, shaking, and the link between list cells and their data.
 * The animated ones either start tweens on the runtime's tween manager or step a value each frame
 * from the time delta. Those that tween their own transform or image kill its running tweens
 * first, so repeated enabling or pressing does not stack animations.
 */
#include "game/ui/ui_components.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/format/format.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_tween.hpp"

namespace wumble {

namespace {

// Null while the component has no runtime; callers check for that and skip the animation.
engine::TweenManager* Tweens(const engine::Component& component) {
    engine::Runtime* runtime = component.runtime();
    return runtime != nullptr ? &runtime->tweens() : nullptr;
}

// Ends the tweens of `component`'s own transform.
void StopTransformTweens(engine::Component& component) {
    if (engine::TweenManager* tweens = Tweens(component)) {
        tweens->KillTarget(&component.transform());
    }
}

// Starts `component`'s transform again from scale 1, to `scale` and back, for `loops` halves
// (-1: without end), in place of whatever moved it.
void ScaleYoyo(engine::Component& component, float scale, float seconds, int loops) {
    engine::TweenManager* tweens = Tweens(component);
    if (tweens == nullptr) {
        return;
    }
    engine::RectTransform& t = component.transform();
    tweens->KillTarget(&t);
    // Yoyo returns to wherever it began, so starting from an interrupted scale would make that the
    // new resting size.
    t.localScale({1, 1});
    engine::DOScale(*tweens, t, scale, seconds).SetLoops(loops, engine::LoopType::Yoyo);
}

}  // namespace

void BtnAnim::Start() {
    animatorTime = 2.0f;
    // A random shift of up to a second either way keeps buttons that start together from pulsing
    // in step.
    time_ += engine::Random::Instance().Range(-1.0f, 1.0f);
}

void BtnAnim::Update() {
    clock_.Add(time_, engine::Time::Instance().deltaTime());
    if (!PeriodTimer::Reached(time_, animatorTime)) {
        return;
    }
    clock_.Restart(time_);
    // A set callback replaces the built-in pulse.
    if (btnAnimator) {
        btnAnimator("play");
    } else {
        Pulse();
    }
}

void BtnAnim::Pulse() {
    // Two halves, up and back, together take kPulseSeconds.
    ScaleYoyo(*this, 1.1f, kPulseSeconds / 2, 2);
}

void ButtonScale::ScaleTo(float scale) {
    if (engine::TweenManager* tweens = Tweens(*this)) {
        tweens->KillTarget(&transform());
        // Starts from the current scale, so a release in the middle of a press turns back without
        // a jump.
        engine::DOScale(*tweens, transform(), scale, kSeconds);
    }
}

void ButtonScale::OnPointerDown(engine::PointerEventData&) {
    ScaleTo(kPressedScale);
}

void ButtonScale::OnPointerUp(engine::PointerEventData&) {
    ScaleTo(1.0f);
}

void ButtonScale::OnDisable() {
    // A button hidden while pressed comes back at its full size.
    StopTransformTweens(*this);
    transform().localScale({1, 1});
}

void ButtonScaleYoYo::OnEnable() {
    ScaleYoyo(*this, kScale, kSeconds, -1);
}

void ButtonScaleYoYo::OnDisable() {
    // The scale is left where it stopped, since OnEnable begins again from 1.
    StopTransformTweens(*this);
}

void CloseButton::OnEnable() {
    engine::RectTransform& t = transform();
    // The rest pose is read once, before the first animation disturbs it. This comes ahead of the
    // tween manager check because OnDisable restores the pose even when nothing was animated.
    if (!restKnown_) {
        restKnown_ = true;
        restScale_ = t.localScale();
        restRotation_ = t.rotation();
    }
    engine::TweenManager* tweens = Tweens(*this);
    if (tweens == nullptr) {
        return;
    }
    tweens->KillTarget(&t);
    // Set right away, so the button stays invisible during the tween's delay.
    t.localScale({0, 0});
    engine::DOScale(*tweens, t, restScale_, kSeconds)
        .SetDelay(kScaleDelay)
        .SetEase(engine::Ease::InOutCubic)
        .SetUpdate(setUpdate);
    // Begins half a turn away and rotates back to the rest angle.
    t.rotation(restRotation_ + 180.0f);
    engine::DORotate(*tweens, t, restRotation_, kSeconds)
        .SetDelay(kRotateDelay)
        .SetEase(engine::Ease::OutQuart)
        .SetUpdate(setUpdate);
}

void CloseButton::OnDisable() {
    StopTransformTweens(*this);
    // A killed tween leaves its target partway, so the rest pose is put back by hand.
    transform().localScale(restScale_);
    transform().rotation(restRotation_);
}

void MaskFadeIn::OnEnable() {
    auto* image = gameObject().GetComponent<engine::Image>();
    engine::TweenManager* tweens = Tweens(*this);
    if (image == nullptr || tweens == nullptr) {
        return;
    }
    // The fade is registered under the image's own tween target, so killing the transform's tweens
    // would not end it.
    tweens->KillTarget(engine::TweenTargetOf(*image));
    image->alpha(0.0f);
    engine::DOFade(*tweens, *image, kAlpha, kSeconds).SetUpdate(setUpdate);
}

void MaskFadeIn::OnDisable() {
    if (auto* image = gameObject().GetComponent<engine::Image>()) {
        if (engine::TweenManager* tweens = Tweens(*this)) {
            tweens->KillTarget(engine::TweenTargetOf(*image));
        }
    }
}

void FadeInFadeOut::Start() {
    canvasGroup.Reset(gameObject().GetComponent<engine::CanvasGroup>());
}

void FadeInFadeOut::Update() {
    engine::CanvasGroup* group = canvasGroup.get();
    if (group == nullptr) {
        return;
    }
    // Exact equality is reached because the snap below assigns uiAlpha itself; easing by a
    // fraction of the gap would otherwise only creep towards it. At rest the group lets raycasts
    // through, whatever its alpha, and blocks them only while fading.
    if (group->alpha() == uiAlpha) {
        group->blocksRaycasts(false);
        return;
    }
    // The clamp keeps a long frame from overshooting: a speed of 4 over 0.5 seconds gives 2, cut
    // to 1, which lands on the target.
    const float factor = std::clamp(alphaSpeed * engine::Time::Instance().deltaTime(), 0.0f, 1.0f);
    float alpha = group->alpha() + (uiAlpha - group->alpha()) * factor;
    if (std::fabs(alpha - uiAlpha) < kSnap) {
        alpha = uiAlpha;
    }
    group->alpha(alpha);
    group->blocksRaycasts(true);
}

void CustomProgress::SetCurrent(std::int32_t current) {
    // A negative value leaves both the text and the bar as they were.
    if (current < 0) {
        return;
    }
    // A maximum of 0 or less (a server number) shows an empty bar instead of dividing by it.
    const float progress =
        max > 0 ? std::min(1.0f, static_cast<float>(current) / static_cast<float>(max)) : 0.0f;
    if (engine::Text* text = progressText.get()) {
        // The text shows the raw numbers while the bar is capped: 12 of 10 reads "12/10" with a
        // full bar.
        text->text(engine::format::Composite("{0}/{1}", {current, max}));
    }
    SetProgress(progress);
}

void CustomProgress::SetProgress(float progress) {
    // Written as a negation so that NaN, which fails both comparisons, is turned away too.
    if (!(progress >= 0.0f && progress <= 1.0f)) {
        return;
    }
    if (engine::GameObject* bar = progressRectTransform.get()) {
        engine::RectTransform& t = bar->transform();
        t.size({maxLength * progress, t.size().y});
    }
}

void UIDepth::Start() {
    Apply();
}

void UIDepth::Refresh() {
    // canRefresh limits only later calls; Start applies the order regardless.
    if (canRefresh) {
        Apply();
    }
}

void UIDepth::Apply() {
    // An interface object gets a canvas of its own, added if absent, which sorts independently of
    // its parent. Otherwise the canvases found under the object all take the same order.
    if (isUI) {
        auto* canvas = gameObject().GetComponent<engine::Canvas>();
        if (canvas == nullptr) {
            canvas = &gameObject().AddComponent<engine::Canvas>();
        }
        canvas->overrideSorting(true);
        canvas->sortingOrder(order);
        return;
    }
    std::vector<engine::Canvas*> layers;
    gameObject().GetComponentsInChildren<engine::Canvas>(layers);
    for (engine::Canvas* layer : layers) {
        layer->sortingOrder(order);
    }
}

void DisactiveAfterStart::Update() {
    if (!isSet) {
        return;
    }
    // Cleared first, so the switch happens once each time isSet is raised.
    isSet = false;
    engine::GameObject& self = gameObject();
    self.SetActive(false);
    if (self.childCount() > 0) {
        self.child(0).SetActive(true);
    }
}

void ObjectRotate::Update() {
    const float step = speed * engine::Time::Instance().deltaTime();
    engine::RectTransform& t = transform();
    // The interface's rotation counts clockwise on screen.
    t.rotation(t.rotation() + (isReverse ? -step : step));
}

void ShakeTween::Start() {
    engine::GameObject* object = target.get();
    engine::TweenManager* tweens = Tweens(*this);
    if (object == nullptr || tweens == nullptr) {
        return;
    }
    engine::RectTransform& t = object->transform();
    // View-axis degrees are counter-clockwise; the interface's rotation is clockwise.
    seq = tweens->CreateSequence();
    // Swings to one side, back to 0, to the other side and back to 0, so each round ends upright
    // where the next begins. With a pause at both ends, two shakes are 2 * kPause apart.
    seq.AppendInterval(kPause)
        .Append(engine::DORotate(*tweens, t, kAngle, kLeg))
        .Append(engine::DORotate(*tweens, t, 0.0f, kLeg))
        .Append(engine::DORotate(*tweens, t, -kAngle, kLeg))
        .Append(engine::DORotate(*tweens, t, 0.0f, kLeg))
        .AppendInterval(kPause);
    seq.SetLoops(-1);
}

void ShakeTween::OnDestroy() {
    // The sequence loops without end and moves another object, so it has to be ended along with
    // this component.
    seq.Kill();
}

AbstractCellData::~AbstractCellData() {
    if (AbstractCellController* cell = CellControllerRef.get()) {
        // The cell may have been given other data since, and that link must stay.
        if (cell->Data == this) {
            cell->Data = nullptr;
        }
    }
}

void AbstractCellData::UpdateCellController() {
    // Data that no cell is showing has nothing to redraw.
    if (AbstractCellController* cell = CellControllerRef.get()) {
        cell->UpdateCell();
    }
}

void AbstractCellController::UpdateCell(AbstractCellData* data) {
    // The old data is unlinked only if it still points here. If A moved from cell 1 to cell 2, A
    // already refers to cell 2, and giving B to cell 1 must not break that link.
    if (Data != nullptr && Data != data && Data->CellControllerRef.get() == this) {
        Data->CellControllerRef.Reset();
    }
    Data = data;
    if (data != nullptr) {
        data->CellControllerRef.Reset(this);
    }
}

void AbstractCellController::UpdateCell() {
    if (Data != nullptr) {
        // Binds the same data again, so a refresh takes the same path as a first binding.
        UpdateCell(Data);
    }
}

void AbstractCellController::OnDestroy() {
    // Clears the data's link back to this cell, unless another cell has taken the data over.
    if (Data != nullptr && Data->CellControllerRef.get() == this) {
        Data->CellControllerRef.Reset();
    }
    Data = nullptr;
}

}  // namespace wumble
