#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/color.hpp"

namespace engine {

// Draw commands in DESIGN coordinates: origin at the top-left of the screen, x to the right,
// y downwards, one unit per design pixel. The design size (720 x 1280 portrait by default) is a
// parameter of the renderer and the window, never a constant of the commands. Commands draw in
// list order, later ones over earlier ones.

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where a fill starts. Horizontal: Left/Right; Vertical: Bottom/Top; Radial360: the direction
// from the centre in which the filled angle begins (Bottom/Right/Top/Left).
enum class FillOrigin { Bottom, Right, Top, Left };

// The direction, from the centre and in y-down units, in which a radial fill from `origin` begins.
[[nodiscard]] constexpr Vec2 RadialStart(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Bottom:
            return {0, 1};
        case FillOrigin::Right:
            return {1, 0};
        case FillOrigin::Top:
            return {0, -1};
        case FillOrigin::Left:
            return {-1, 0};
    }
    return {0, 1};
}

// The widths, in design units, of a 9-slice's two borders along one axis of `size` units: the
// sprite's border pixels `low` and `high` at `pixelsPerUnit`; borders wider than the image share
// it in proportion.
struct SliceBorders {
    float low = 0.0f;
    float high = 0.0f;
};
[[nodiscard]] constexpr SliceBorders SliceBordersOf(float size, int low, int high,
                                                    float pixelsPerUnit) {
    const float p = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
    SliceBorders b{static_cast<float>(low) / p, static_cast<float>(high) / p};
    if (b.low + b.high > size && b.low + b.high > 0) {
        const float k = size / (b.low + b.high);
        b.low *= k;
        b.high *= k;
    }
    return b;
}

// A sprite (or, with no sprite, a plain colour quad) placed on a rectangle.
struct DrawImage {
    std::optional<Sprite> sprite;  // none: a quad of `tint`
    Rect rect;                     // destination before rotation and scale
    Vec2 pivot{0.5f, 0.5f};        // fraction of `rect` that rotation and scale turn about
    float rotation = 0.0f;         // degrees, clockwise on screen
    Vec2 scale{1.0f, 1.0f};
    // When set, replaces rect/pivot/rotation/scale placement: maps the image's local rectangle
    // (origin at its top-left corner, size rect.width x rect.height) to design space. The scene
    // hands in its RectTransform's LocalToWorld here for nested placements.
    std::optional<Affine2> transform;
    Color tint = Color::White();  // multiplies the sprite's colour and alpha
    bool grey = false;            // desaturate (luminance) after tinting
    FillMethod fill = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;  // radial fills only
    float fillAmount = 1.0f;    // 0..1 of the image shown
    bool sliced = false;        // 9-slice when the sprite has borders

    // Local rectangle → design space, as described above.
    [[nodiscard]] Affine2 Placement() const;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextOutline {
    Color color = Color::Black();
    float width = 1.0f;  // design units
};

struct DrawText {
    std::string text;        // UTF-8; "\n" breaks lines
    float fontSize = 24.0f;  // pixel height of the em in design units
    Color color = Color::White();
    Rect rect;  // the box the text is aligned (and wrapped) in
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = false;  // break lines at the rect's width
    bool bold = false;
    // Shrinks the font (down to minFontSize) until the text fits the rect.
    bool shrinkToFit = false;
    float minFontSize = 10.0f;
    std::optional<TextOutline> outline;
    float lineSpacing = 1.0f;  // multiplies the font's line height
    // Like DrawImage::transform: maps the rect's local space (origin at its top-left) to design
    // space, for scaled or rotated labels. Text is laid out at fontSize and then transformed.
    std::optional<Affine2> transform;
};

// Limits all following draws to the intersection with the current clip, until the matching pop.
struct PushClip {
    Rect rect;
};
struct PopClip {};

using DrawCommand = std::variant<DrawImage, DrawText, PushClip, PopClip>;

// The commands of one frame. Clear keeps every slot and the text buffers in them, so a frame
// that draws what the previous frame drew reuses them and allocates nothing: NewText hands out a
// recycled text slot whose string keeps its capacity.
class DrawList {
  public:
    void Add(DrawImage image) { Slot() = std::move(image); }
    void Add(DrawText text) { NewText() = std::move(text); }
    // A text command reset to its defaults, to be filled in place (assign into `text` to reuse
    // its buffer).
    DrawText& NewText() {
        DrawCommand& slot = Slot();
        if (auto* recycled = std::get_if<DrawText>(&slot)) {
            std::string buffer = std::move(recycled->text);
            buffer.clear();
            *recycled = DrawText{};
            recycled->text = std::move(buffer);
            return *recycled;
        }
        return slot.emplace<DrawText>();
    }
    void PushClipRect(const Rect& rect) { Slot() = PushClip{rect}; }
    void PopClipRect() { Slot() = PopClip{}; }
    void Clear() { count_ = 0; }

    [[nodiscard]] std::span<const DrawCommand> commands() const {
        return {commands_.data(), count_};
    }
    [[nodiscard]] std::size_t size() const { return count_; }
    [[nodiscard]] bool empty() const { return count_ == 0; }

  private:
    DrawCommand& Slot() {
        if (count_ == commands_.size()) {
            commands_.emplace_back(PopClip{});
        }
        return commands_[count_++];
    }

    std::vector<DrawCommand> commands_;
    std::size_t count_ = 0;
};

// Whether two commands draw the same pixels wherever they are drawn under the same clip: every
// field that drawing reads is equal (a sprite counts by its bitmap, part, borders and pixels per
// unit, not by its name). For telling which commands changed between two frames.
[[nodiscard]] bool SameDraw(const DrawCommand& a, const DrawCommand& b);
// A hash of the fields SameDraw compares: equal commands hash equally.
[[nodiscard]] std::uint64_t DrawHash(const DrawCommand& command);

inline Affine2 DrawImage::Placement() const {
    if (transform) {
        return *transform;
    }
    const Vec2 p{rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y};
    const Vec2 local{rect.width * pivot.x, rect.height * pivot.y};
    return Affine2::Translate(p) * Affine2::Rotate(rotation) * Affine2::Scale(scale) *
           Affine2::Translate(Vec2{0, 0} - local);
}

}  // namespace engine
