/*
 * Builds tweens for UI properties by handing TweenManager a getter, a setter, an end value and a
 * duration, then tagging the tween with a target. The getter and setter hold a plain pointer to
 * the animated object and do not keep it alive, so the tween has to be stopped through its target
 * before that object goes away.
 */
#include "engine/ui/ui_tween.hpp"

namespace engine {

TweenHandle DOAnchorPos(TweenManager& tweens, RectTransform& t, Vec2 end, float duration) {
    RectTransform* p = &t;
    return tweens
        .To([p] { return p->anchoredPosition(); }, [p](Vec2 v) { p->anchoredPosition(v); }, end,
            duration)
        .SetTarget(p);
}

TweenHandle DOMove(TweenManager& tweens, RectTransform& t, Vec2 end, float duration) {
    RectTransform* p = &t;
    return tweens
        .To([p] { return p->worldPosition(); }, [p](Vec2 v) { p->worldPosition(v); }, end, duration)
        .SetTarget(p);
}

TweenHandle DOScale(TweenManager& tweens, RectTransform& t, Vec2 end, float duration) {
    RectTransform* p = &t;
    return tweens
        .To([p] { return p->localScale(); }, [p](Vec2 v) { p->localScale(v); }, end, duration)
        .SetTarget(p);
}

TweenHandle DOScale(TweenManager& tweens, RectTransform& t, float end, float duration) {
    // One tween drives both axes: an end of 2 becomes (2, 2), and unequal starting scales both run
    // to it.
    return DOScale(tweens, t, Vec2{end, end}, duration);
}

TweenHandle DORotate(TweenManager& tweens, RectTransform& t, float end, float duration) {
    RectTransform* p = &t;
    return tweens.To([p] { return p->rotation(); }, [p](float v) { p->rotation(v); }, end, duration)
        .SetTarget(p);
}

TweenHandle DOSize(TweenManager& tweens, RectTransform& t, Vec2 end, float duration) {
    RectTransform* p = &t;
    return tweens.To([p] { return p->size(); }, [p](Vec2 v) { p->size(v); }, end, duration)
        .SetTarget(p);
}

TweenHandle DOFade(TweenManager& tweens, Graphic& g, float end, float duration) {
    Graphic* p = &g;
    // The target is the address of the Component base, so a kill must pass that same address; a
    // DOColor tween on this graphic shares it.
    return tweens.To([p] { return p->alpha(); }, [p](float v) { p->alpha(v); }, end, duration)
        .SetTarget(TweenTargetOf(g));
}

TweenHandle DOFade(TweenManager& tweens, CanvasGroup& g, float end, float duration) {
    CanvasGroup* p = &g;
    return tweens.To([p] { return p->alpha(); }, [p](float v) { p->alpha(v); }, end, duration)
        .SetTarget(TweenTargetOf(g));
}

TweenHandle DOColor(TweenManager& tweens, Graphic& g, Color end, float duration) {
    Graphic* p = &g;
    // All four channels run to the end colour, alpha included, so pass the present alpha to leave
    // it unchanged.
    return tweens.To([p] { return p->color(); }, [p](Color c) { p->color(c); }, end, duration)
        .SetTarget(TweenTargetOf(g));
}

TweenHandle DOFillAmount(TweenManager& tweens, Image& image, float end, float duration) {
    Image* p = &image;
    return tweens
        .To([p] { return p->fillAmount(); }, [p](float v) { p->fillAmount(v); }, end, duration)
        .SetTarget(TweenTargetOf(image));
}

}  // namespace engine
