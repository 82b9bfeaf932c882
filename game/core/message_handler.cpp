/*
 * Shows one text banner at a time: a coroutine fades it in, holds it, then fades it out or, for a
 * buff, flies it towards the buff area while shrinking or growing it to a set scale. A new message
 * first stops the running coroutine and tweens. When a banner runs to its end, it is put back in
 * its resting state, which also allows the same text again.
 */
#include "game/core/message_handler.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/scene/game_object.hpp"

namespace wumble {

MessageHandler* MessageHandler::instance = nullptr;

MessageHandler::MessageHandler(engine::TweenManager& tweens, engine::Text& text,
                               engine::Image& background, const engine::RectTransform* buffArea)
    : tweens_(tweens), text_(text), background_(background), buffArea_(buffArea) {}

void MessageHandler::Awake() {
    instance = this;
}

void MessageHandler::OnEnable() {
    rememberedPosition_ = background_.transform().anchoredPosition();
}

void MessageHandler::OnDestroy() {
    StopAnimations();
    // A later Awake may have put another handler in the static pointer, so only the current holder
    // clears it.
    if (instance == this) {
        instance = nullptr;
    }
}

void MessageHandler::ShowMessage(const std::string& text, float duration, engine::Color color,
                                 bool isBuff) {
    // Repeats of the current text are ignored and do not restart the timer. After a reset the
    // remembered text is empty, so an empty message is ignored as well.
    if (text == lastText_) {
        return;
    }
    lastText_ = text;
    text_.text(text);
    // Keeps the present opacity and ignores the alpha of the colour passed in, because Play
    // controls the fading.
    text_.color({color.r, color.g, color.b, text_.alpha()});
    StopAnimations();
    if (gameObject().activeInHierarchy()) {
        playing_ = true;
        routine_ = StartRoutine(Play(duration, isBuff));
    }
}

engine::Routine MessageHandler::Play(float duration, bool isBuff) {
    float alpha = 0.0f;
    SetOpacity(alpha);
    while (alpha < 1.0f) {
        co_await engine::NextFrame();
        // Scaling by frame time keeps the fade speed independent of frame rate. The clamp ends the
        // loop exactly at full opacity: 0.95 plus a step of 0.1 is stored as 1.0.
        alpha = std::min(1.0f, alpha + kFadeSpeed * engine::Time::Instance().deltaTime());
        SetOpacity(alpha);
    }
    co_await engine::WaitForSeconds(duration);
    if (isBuff && buffArea_ != nullptr) {
        engine::RectTransform& rect = background_.transform();
        const void* target = &background_.gameObject();
        // Computed once, so the banner does not follow the buff area if that moves during the
        // flight.
        const engine::Vec2 destination = buffArea_->worldPosition() + engine::Vec2{kBuffOffsetX, 0};
        tweens_
            .To([&rect] { return rect.worldPosition(); },
                [&rect](engine::Vec2 p) { rect.worldPosition(p); }, destination, kBuffMoveSeconds)
            .SetEase(engine::Ease::InCubic)
            .SetTarget(target);
        tweens_
            .To([&rect] { return rect.localScale(); },
                [&rect](engine::Vec2 s) { rect.localScale(s); }, kBuffScale, kBuffMoveSeconds)
            .SetTarget(target);
        tweens_
            .To([this] { return background_.alpha(); }, [this](float a) { background_.alpha(a); },
                0.0f, kBuffFadeSeconds)
            .SetDelay(kBuffFadeDelay)
            .SetTarget(target);
        co_await engine::WaitForSeconds(kBuffMoveSeconds);
    } else {
        while (alpha > 0.0f) {
            co_await engine::NextFrame();
            alpha = std::max(0.0f, alpha - kFadeSpeed * engine::Time::Instance().deltaTime());
            SetOpacity(alpha);
        }
    }
    // Cleared before the coroutine ends, so a later StopAnimations does not try to stop a finished
    // routine.
    playing_ = false;
    ResetBanner();
}

void MessageHandler::SetOpacity(float alpha) {
    text_.alpha(alpha);
    background_.alpha(alpha);
}

void MessageHandler::StopAnimations() {
    tweens_.KillTarget(&background_.gameObject());
    if (playing_) {
        playing_ = false;
        StopRoutine(routine_);
    }
}

// Back to the resting banner: in place, full size, transparent, ready for any text.
void MessageHandler::ResetBanner() {
    // Tweens go first, since one still running could overwrite the position, scale or opacity
    // restored below.
    tweens_.KillTarget(&background_.gameObject());
    engine::RectTransform& rect = background_.transform();
    rect.anchoredPosition(rememberedPosition_);
    rect.localScale({1.0f, 1.0f});
    SetOpacity(0.0f);
    lastText_.clear();
}

}  // namespace wumble
