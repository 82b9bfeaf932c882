#pragma once

#include "engine/render/color.hpp"
#include "engine/scene/rect_transform.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

// Colours animate channel by channel (straight alpha).
template <>
struct TweenTraits<Color> {
    static constexpr int kSize = 4;
    static void Write(Color c, float* out) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    }
    static Color Read(const float* in) { return {in[0], in[1], in[2], in[3]}; }
};

// Tweens of UI properties, from the value at the tween's start to `end`. Each names what it
// animates as its target (the RectTransform for placement, the component for colour, alpha and
// fill), so TweenManager::KillTarget with that object stops it, and the frame loop stops it when
// the object is released.
TweenHandle DOAnchorPos(TweenManager& tweens, RectTransform& t, Vec2 end, float duration);
// The pivot's position in design space.
TweenHandle DOMove(TweenManager& tweens, RectTransform& t, Vec2 end, float duration);
TweenHandle DOScale(TweenManager& tweens, RectTransform& t, Vec2 end, float duration);
TweenHandle DOScale(TweenManager& tweens, RectTransform& t, float end, float duration);
// Degrees, clockwise on screen.
TweenHandle DORotate(TweenManager& tweens, RectTransform& t, float end, float duration);
TweenHandle DOSize(TweenManager& tweens, RectTransform& t, Vec2 end, float duration);
TweenHandle DOFade(TweenManager& tweens, Graphic& g, float end, float duration);
TweenHandle DOFade(TweenManager& tweens, CanvasGroup& g, float end, float duration);
TweenHandle DOColor(TweenManager& tweens, Graphic& g, Color end, float duration);
TweenHandle DOFillAmount(TweenManager& tweens, Image& image, float end, float duration);

// The target the helpers give a component's tweens.
[[nodiscard]] inline const void* TweenTargetOf(const Component& c) {
    return &c;
}

}  // namespace engine
