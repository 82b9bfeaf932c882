/*
 * Turns UI images and text labels into draw-list commands. Each Draw works out its final colour
 * first and returns without adding anything when the alpha is zero, then places its rectangle in
 * design space and copies its settings into one command. Component state is only read while
 * drawing; group alpha and transition tint are multiplied in afresh each time.
 */
#include "engine/ui/graphic.hpp"

#include <algorithm>

namespace engine {

namespace {

// Where a graphic lands in design space: an axis-aligned rectangle when the object is neither
// rotated nor scaled (the common case, and the easiest for the renderer), else the full
// transform of its local rectangle.
struct DrawPlacement {
    // In design space when `transform` is empty; otherwise a rectangle at the local origin that
    // `transform` still has to map.
    Rect rect;
    std::optional<Affine2> transform;
};

// The comparisons are exact, so even a tiny rotation or scale takes the transform path. There the
// offset goes into the matrix and applies in local space.
DrawPlacement Place(const Affine2& m, Vec2 offset, Vec2 size) {
    if (m.a == 1.0f && m.d == 1.0f && m.b == 0.0f && m.c == 0.0f) {
        return {Rect{m.tx + offset.x, m.ty + offset.y, size.x, size.y}, std::nullopt};
    }
    return {Rect{0, 0, size.x, size.y}, m * Affine2::Translate(offset)};
}

}  // namespace

// Relies on the enumerators running row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2
// gives x = 1 and 5 / 3 = 1 gives y = 0.5.
Vec2 AnchorFraction(TextAnchor anchor) {
    const int index = static_cast<int>(anchor);
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

bool Graphic::HitTest(Vec2 worldPoint, const Placement& placement) const {
    return placement.Contains(worldPoint);
}

Color Graphic::DrawColor(const GraphicDrawContext& context) const {
    Color c = color_ * stateTint_;
    c.a *= context.alpha;
    return c;
}

void Image::fillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Draw(DrawList& list, const GraphicDrawContext& context) const {
    const Color tint = DrawColor(context);
    // With FillMethod::None the image counts as unfilled, so a fill amount of 0 does not hide it.
    const bool filled = type_ == Type::Filled && fillMethod_ != FillMethod::None;
    if (tint.a <= 0.0f || (filled && fillAmount_ <= 0.0f)) {
        return;
    }
    const bool hasSprite = sprite_.has_value() && sprite_->valid();
    const Vec2 size = transform().RectSize();
    Vec2 drawn = size;
    Vec2 offset{};
    // A 200x100 sprite in a 100x100 rectangle has aspect 2, so it is drawn 100x50. The spare 50 is
    // split by the pivot: 25 above it for a pivot of 0.5.
    if (preserveAspect_ && hasSprite && type_ != Type::Sliced && size.x > 0 && size.y > 0) {
        const float spriteAspect =
            static_cast<float>(sprite_->rect.width) / static_cast<float>(sprite_->rect.height);
        if (size.x / size.y > spriteAspect) {
            drawn = {size.y * spriteAspect, size.y};
        } else {
            drawn = {size.x, size.x / spriteAspect};
        }
        offset = (size - drawn) * transform().pivot();
    }
    const DrawPlacement placement = Place(transform().LocalToWorld(), offset, drawn);

    DrawImage d;
    if (hasSprite) {
        // Pixels, part and borders only: copying the name would allocate for every long name on
        // every frame, and drawing does not need it.
        d.sprite.emplace();
        d.sprite->bitmap = sprite_->bitmap;
        d.sprite->rect = sprite_->rect;
        d.sprite->border = sprite_->border;
        d.sprite->pixelsPerUnit = sprite_->pixelsPerUnit;
    }
    d.rect = placement.rect;
    d.transform = placement.transform;
    d.tint = tint;
    d.grey = grey_ || stateGrey();
    d.sliced = type_ == Type::Sliced;
    if (filled) {
        d.fill = fillMethod_;
        d.fillOrigin = fillOrigin_;
        d.fillClockwise = fillClockwise_;
        d.fillAmount = fillAmount_;
    }
    list.Add(std::move(d));
}

void Text::Draw(DrawList& list, const GraphicDrawContext& context) const {
    const Color c = DrawColor(context);
    if (c.a <= 0.0f || text_.empty()) {
        return;
    }
    const DrawPlacement placement = Place(transform().LocalToWorld(), {}, transform().RectSize());

    const bool clip = verticalOverflow_ == VerticalOverflow::Truncate;
    // Pushed only after the early return, so the pop at the end always matches.
    if (clip) {
        list.PushClipRect(transform().WorldRect());
    }
    DrawText& t = list.NewText();
    t.text.assign(text_);
    t.fontSize = bestFit_ ? bestFitMax_ : fontSize_;
    t.color = c;
    t.rect = placement.rect;
    t.transform = placement.transform;
    const Vec2 fraction = AnchorFraction(alignment_);
    t.hAlign =
        fraction.x == 0.0f ? HAlign::Left : (fraction.x == 1.0f ? HAlign::Right : HAlign::Center);
    t.vAlign =
        fraction.y == 0.0f ? VAlign::Top : (fraction.y == 1.0f ? VAlign::Bottom : VAlign::Middle);
    t.wrap = horizontalOverflow_ == HorizontalOverflow::Wrap;
    t.bold = bold_;
    t.shrinkToFit = bestFit_;
    t.minFontSize = bestFitMin_;
    t.lineSpacing = lineSpacing_;
    if (outline_) {
        // A copy, so the stored outline keeps its own alpha and the factors do not pile up over
        // frames.
        TextOutline o = *outline_;
        o.color.a *= context.alpha * stateTint().a;
        t.outline = o;
    }
    if (clip) {
        list.PopClipRect();
    }
}

}  // namespace engine
