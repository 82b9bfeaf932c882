#pragma once

#include <optional>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/scene/game_object.hpp"

namespace engine {

// Nine reference points of a rectangle, used for text alignment and layout child alignment.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Horizontal (0, 0.5, 1) and vertical (0 top, 0.5, 1 bottom) fractions of an anchor.
[[nodiscard]] Vec2 AnchorFraction(TextAnchor anchor);

// What the draw walk hands every graphic: the alpha of the CanvasGroups above it.
struct GraphicDrawContext {
    float alpha = 1.0f;
};

// Something drawn on a UI rectangle (the object's RectTransform) that can receive pointer hits.
class Graphic : public Component {
  public:
    static constexpr ComponentKind kKind = ComponentKind::Graphic;
    Graphic() : Component(kKind) {}

    [[nodiscard]] Color color() const { return color_; }
    void color(Color c) { color_ = c; }
    [[nodiscard]] float alpha() const { return color_.a; }
    void alpha(float a) { color_.a = a; }

    // When false the pointer passes through this graphic to whatever lies below.
    [[nodiscard]] bool raycastTarget() const { return raycastTarget_; }
    void raycastTarget(bool value) { raycastTarget_ = value; }

    // Whether a design-space point hits this graphic, whose object lies at `placement` (its
    // transform's WorldPlacement). The default is the object's (possibly rotated) rectangle; a
    // graphic with holes or a round shape narrows it.
    [[nodiscard]] virtual bool HitTest(Vec2 worldPoint, const Placement& placement) const;

    // Appends this graphic's draw commands.
    virtual void Draw(DrawList& list, const GraphicDrawContext& context) const = 0;

    // Set by a Selectable's transition: multiplies `color`, and greys the graphic when disabled.
    // Kept apart from `color` so that a tween of the colour and a press tint do not fight.
    [[nodiscard]] Color stateTint() const { return stateTint_; }
    void stateTint(Color c) { stateTint_ = c; }
    [[nodiscard]] bool stateGrey() const { return stateGrey_; }
    void stateGrey(bool value) { stateGrey_ = value; }

  protected:
    // The colour drawn: colour × transition tint × group alpha.
    [[nodiscard]] Color DrawColor(const GraphicDrawContext& context) const;

  private:
    Color color_ = Color::White();
    Color stateTint_ = Color::White();
    bool raycastTarget_ = true;
    bool stateGrey_ = false;
};

// A sprite, or a plain quad of its colour when it has no sprite.
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };

    [[nodiscard]] const std::optional<Sprite>& sprite() const { return sprite_; }
    void sprite(Sprite s) { sprite_ = std::move(s); }
    void ClearSprite() { sprite_.reset(); }

    [[nodiscard]] Type type() const { return type_; }
    void type(Type t) { type_ = t; }
    // Used when type is Filled; FillMethod::None draws the whole image.
    [[nodiscard]] FillMethod fillMethod() const { return fillMethod_; }
    void fillMethod(FillMethod m) { fillMethod_ = m; }
    [[nodiscard]] FillOrigin fillOrigin() const { return fillOrigin_; }
    void fillOrigin(FillOrigin o) { fillOrigin_ = o; }
    [[nodiscard]] bool fillClockwise() const { return fillClockwise_; }
    void fillClockwise(bool value) { fillClockwise_ = value; }
    // Clamped to [0, 1].
    [[nodiscard]] float fillAmount() const { return fillAmount_; }
    void fillAmount(float amount);

    // Keeps the sprite's width/height ratio, centred in the rectangle (Simple and Filled types).
    [[nodiscard]] bool preserveAspect() const { return preserveAspect_; }
    void preserveAspect(bool value) { preserveAspect_ = value; }

    // The grey material: draws the image desaturated (a locked look).
    [[nodiscard]] bool grey() const { return grey_; }
    void grey(bool value) { grey_ = value; }

    void Draw(DrawList& list, const GraphicDrawContext& context) const override;

  private:
    std::optional<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    FillOrigin fillOrigin_ = FillOrigin::Left;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
    bool grey_ = false;
};

// A label laid out in the object's rectangle.
class Text : public Graphic {
  public:
    enum class HorizontalOverflow { Wrap, Overflow };
    // Truncate clips the text to its rectangle; Overflow lets it run out.
    enum class VerticalOverflow { Truncate, Overflow };

    [[nodiscard]] const std::string& text() const { return text_; }
    void text(std::string value) { text_ = std::move(value); }
    [[nodiscard]] float fontSize() const { return fontSize_; }
    void fontSize(float size) { fontSize_ = size; }
    [[nodiscard]] TextAnchor alignment() const { return alignment_; }
    void alignment(TextAnchor a) { alignment_ = a; }
    [[nodiscard]] HorizontalOverflow horizontalOverflow() const { return horizontalOverflow_; }
    void horizontalOverflow(HorizontalOverflow o) { horizontalOverflow_ = o; }
    [[nodiscard]] VerticalOverflow verticalOverflow() const { return verticalOverflow_; }
    void verticalOverflow(VerticalOverflow o) { verticalOverflow_ = o; }
    [[nodiscard]] bool bold() const { return bold_; }
    void bold(bool value) { bold_ = value; }
    [[nodiscard]] float lineSpacing() const { return lineSpacing_; }
    void lineSpacing(float value) { lineSpacing_ = value; }

    [[nodiscard]] const std::optional<TextOutline>& outline() const { return outline_; }
    void outline(TextOutline o) { outline_ = o; }
    void ClearOutline() { outline_.reset(); }

    // Best fit: the text is drawn at the largest size in [minSize, maxSize] that fits its
    // rectangle (fontSize is not used while it is on).
    [[nodiscard]] bool bestFit() const { return bestFit_; }
    void bestFit(bool value) { bestFit_ = value; }
    [[nodiscard]] float bestFitMinSize() const { return bestFitMin_; }
    [[nodiscard]] float bestFitMaxSize() const { return bestFitMax_; }
    void bestFitSizes(float minSize, float maxSize) {
        bestFitMin_ = minSize;
        bestFitMax_ = maxSize;
    }

    void Draw(DrawList& list, const GraphicDrawContext& context) const override;

  private:
    std::string text_;
    float fontSize_ = 24.0f;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow_ = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow_ = VerticalOverflow::Overflow;
    bool bold_ = false;
    float lineSpacing_ = 1.0f;
    std::optional<TextOutline> outline_;
    bool bestFit_ = false;
    float bestFitMin_ = 10.0f;
    float bestFitMax_ = 40.0f;
};

}  // namespace engine
