#pragma once

#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/color.hpp"

namespace engine {

// A vector outline: closed contours of straight and cubic segments. Coordinates are user units;
// the Painter's transform maps them to bitmap pixels (y down). Angles are degrees, 0 pointing
// along +x, positive turning clockwise on screen.
//
// Fill rule: non-zero winding. Contours of the same orientation add up (overlapping circles make
// their union); a contour of the opposite orientation inside another cuts a hole (see AddRing).
// The shape builders below all run clockwise on screen unless they say otherwise.
class Path {
  public:
    Path& MoveTo(Vec2 p);
    Path& LineTo(Vec2 p);
    Path& QuadTo(Vec2 control, Vec2 p);
    Path& CubicTo(Vec2 c1, Vec2 c2, Vec2 p);
    // Closes the current contour (contours are also closed implicitly when filled).
    Path& Close();

    Path& AddCircle(Vec2 center, float radius, bool clockwise = true);
    Path& AddEllipse(Vec2 center, float rx, float ry, bool clockwise = true);
    // Corner radius is clamped to half the shorter side.
    Path& AddRoundedRect(const Rect& rect, float radius, bool clockwise = true);
    Path& AddRect(const Rect& rect, bool clockwise = true) {
        return AddRoundedRect(rect, 0.0f, clockwise);
    }
    // Any simple or self-intersecting polygon, in the order given.
    Path& AddPolygon(std::span<const Vec2> points);
    // The band between two circles.
    Path& AddRing(Vec2 center, float outerRadius, float innerRadius);
    // A piece of a ring: radii [innerRadius, outerRadius], from startDegrees turning sweepDegrees
    // (negative sweeps turn anticlockwise). innerRadius 0 gives a pie slice.
    Path& AddArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                 float sweepDegrees);
    // A line of the given width through the points, with round joins and round caps (closed:
    // joined back to the first point).
    Path& AddStroke(std::span<const Vec2> points, float width, bool closed = false);

    [[nodiscard]] bool empty() const { return commands_.empty(); }

    // Contours flattened into polygons after the transform, each segment within `tolerance`
    // pixels of the curve.
    [[nodiscard]] std::vector<std::vector<Vec2>> Flatten(const Affine2& transform,
                                                         float tolerance = 0.05f) const;

  private:
    enum class Op { Move, Line, Cubic, Close };
    struct Command {
        Op op;
        Vec2 c1, c2, p;
    };
    void ArcSegments(Vec2 center, float rx, float ry, float startRad, float sweepRad,
                     bool moveFirst);

    std::vector<Command> commands_;
    Vec2 current_{};
    Vec2 start_{};
    bool open_ = false;
};

struct GradientStop {
    float offset = 0.0f;  // 0..1 along the gradient
    Color color;
};

// What fills a shape: one colour or a gradient. Gradient positions are in the same user units as
// the path (before the Painter's transform).
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Color color = Color::White();
    Vec2 from{};                      // linear: offset 0 at `from`, 1 at `to`; radial: centre
    Vec2 to{};                        // linear end
    float radius = 0;                 // radial: offset 1 at this distance from the centre
    std::vector<GradientStop> stops;  // sorted by offset; at least two for gradients

    static Paint Solid(Color c);
    static Paint Linear(Vec2 from, Vec2 to, Color start, Color end);
    static Paint Radial(Vec2 center, float radius, Color inner, Color outer);
    // Adds a stop (kept sorted); for gradients with more than two colours.
    Paint& Stop(float offset, Color c);

    // The colour at a user-space point (straight alpha).
    [[nodiscard]] Color At(Vec2 p) const;
};

// Anti-aliased vector drawing into a bitmap, for the art drawn by code (creatures, boxes, icons).
// Every shape is blended "source over" with exact area coverage at the edges. The transform maps
// user units to pixels; drawing outside the target is cut off.
class Painter {
  public:
    explicit Painter(Bitmap& target);

    [[nodiscard]] Bitmap& target() { return target_; }
    [[nodiscard]] const Affine2& transform() const { return transform_; }
    void SetTransform(const Affine2& t) { transform_ = t; }
    // Applies `t` before the current transform (t works in the current user units).
    void Concat(const Affine2& t) { transform_ = transform_ * t; }
    void Translate(Vec2 offset) { Concat(Affine2::Translate(offset)); }
    void Scale(float s) { Concat(Affine2::Scale({s, s})); }
    void Rotate(float degrees) { Concat(Affine2::Rotate(degrees)); }
    // Saves and restores transform and opacity.
    void Save();
    void Restore();
    // Multiplies the alpha of everything drawn.
    void SetOpacity(float opacity) { opacity_ = opacity; }

    void Clear(Color c) { target_.Fill(c); }
    void Fill(const Path& path, const Paint& paint);
    void Fill(const Path& path, Color c) { Fill(path, Paint::Solid(c)); }

    void FillCircle(Vec2 center, float radius, const Paint& paint);
    void FillEllipse(Vec2 center, float rx, float ry, const Paint& paint);
    void FillRoundedRect(const Rect& rect, float radius, const Paint& paint);
    void FillPolygon(std::span<const Vec2> points, const Paint& paint);
    void FillRing(Vec2 center, float outerRadius, float innerRadius, const Paint& paint);
    void FillArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                 float sweepDegrees, const Paint& paint);
    void StrokeLine(Vec2 a, Vec2 b, float width, const Paint& paint);
    void StrokePolyline(std::span<const Vec2> points, float width, const Paint& paint,
                        bool closed = false);

    // A soft shadow of the shape: its silhouette moved by `offset` (user units), blurred by about
    // `blur` pixels, in colour `c`. Draw it before the shape.
    void DropShadow(const Path& path, Vec2 offset, float blur, Color c);

    // Coverage of the path per pixel (0..1) over the whole target, for tests and masks.
    [[nodiscard]] std::vector<float> Coverage(const Path& path) const;

  private:
    struct Mask {
        int x0 = 0, y0 = 0, width = 0, height = 0;
        std::vector<float> cover;
    };
    [[nodiscard]] Mask Rasterize(const Path& path, const Affine2& t, int margin) const;
    void Composite(const Mask& mask, const Paint& paint);

    Bitmap& target_;
    Affine2 transform_{};
    float opacity_ = 1.0f;
    struct State {
        Affine2 transform;
        float opacity;
    };
    std::vector<State> saved_;
};

}  // namespace engine
