/*
 * Shapes are gathered in a Path as lines and cubics, flattened to polygons in target pixels,
 * turned into a mask of coverage per pixel, and blended into the target with a Paint. The fill and
 * stroke calls of Painter build a path and pass through Fill, which is Rasterize followed by
 * Composite; DropShadow blurs the mask between the two, and Coverage hands it out without
 * blending. Coverage follows the winding, so contours running the same way join and opposite ones
 * cut holes, which is why the shape builders care about direction. The transform and opacity in
 * force at the call apply, and gradients are evaluated in the coordinates before the transform.
 */
#include "engine/render/painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeg = kPi / 180.0f;

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Twice the signed area; positive runs clockwise on screen (y down).
float SignedArea2(std::span<const Vec2> pts) {
    // The index wraps to close the polygon. The unit square (0,0), (1,0), (1,1), (0,1) sums 0 + 1
    // + 1 + 0 = 2.
    float s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[(i + 1) % pts.size()];
        s += Cross(a, b);
    }
    return s;
}
}  // namespace

// ---- Path -------------------------------------------------------------------------------------

Path& Path::MoveTo(Vec2 p) {
    // Closes the contour being built, so one path can hold many and just the last may be left
    // open.
    if (open_) {
        Close();
    }
    commands_.push_back({Op::Move, {}, {}, p});
    current_ = start_ = p;
    open_ = true;
    return *this;
}

Path& Path::LineTo(Vec2 p) {
    // After a Close, drawing goes on in a new contour from the closed one's start. This also
    // ensures that a Move precedes each line or cubic, which Flatten relies on.
    if (!open_) {
        MoveTo(current_);
    }
    commands_.push_back({Op::Line, {}, {}, p});
    current_ = p;
    return *this;
}

// From (0,0) with control (3,3) to (6,0), the cubic's controls are (2,2) and (4,2): each lies two
// thirds of the way from its end to the quadratic's control.
Path& Path::QuadTo(Vec2 control, Vec2 p) {
    // The cubic with the same curve.
    const Vec2 c1 = current_ + (control - current_) * (2.0f / 3.0f);
    const Vec2 c2 = p + (control - p) * (2.0f / 3.0f);
    return CubicTo(c1, c2, p);
}

Path& Path::CubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
    if (!open_) {
        MoveTo(current_);
    }
    commands_.push_back({Op::Cubic, c1, c2, p});
    current_ = p;
    return *this;
}

Path& Path::Close() {
    // Closing twice adds nothing, so builders can close without asking whether a contour is open.
    if (open_) {
        commands_.push_back({Op::Close, {}, {}, start_});
        current_ = start_;
        open_ = false;
    }
    return *this;
}

// Appends an elliptical arc, running clockwise on screen for a positive sweep. Without moveFirst,
// a straight line joins the current point to the arc's start, which is how the callers chain arcs
// into one contour.
void Path::ArcSegments(Vec2 center, float rx, float ry, float startRad, float sweepRad,
                       bool moveFirst) {
    // Cubic arcs of at most 90 degrees each; the control length k keeps the radial error < 0.03 %.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepRad) / (kPi / 2) - 1e-4f)));
    // A full turn gives four pieces of a quarter turn; the small amount taken off before rounding
    // up keeps float error from adding a fifth.
    const float step = sweepRad / static_cast<float>(n);
    // For a quarter turn k is about 0.5523. It takes the sign of the step, so a negative sweep
    // turns the control points around without a separate case.
    const float k = 4.0f / 3.0f * std::tan(step / 4.0f);
    float a = startRad;
    auto point = [&](float ang) {
        return Vec2{center.x + rx * std::cos(ang), center.y + ry * std::sin(ang)};
    };
    if (moveFirst) {
        MoveTo(point(a));
    } else {
        LineTo(point(a));
    }
    for (int i = 0; i < n; ++i) {
        const float b = a + step;
        const Vec2 p0 = point(a);
        const Vec2 p3 = point(b);
        // The tangents are the derivatives of point() by angle, so they fit unequal radii as well.
        const Vec2 t0{-rx * std::sin(a), ry * std::cos(a)};
        const Vec2 t1{-rx * std::sin(b), ry * std::cos(b)};
        CubicTo(p0 + t0 * k, p3 - t1 * k, p3);
        a = b;
    }
}

Path& Path::AddCircle(Vec2 center, float radius, bool clockwise) {
    return AddEllipse(center, radius, radius, clockwise);
}

Path& Path::AddEllipse(Vec2 center, float rx, float ry, bool clockwise) {
    // A radius of zero or less adds nothing and leaves the path as it was.
    if (rx <= 0 || ry <= 0) {
        return *this;
    }
    ArcSegments(center, rx, ry, 0.0f, clockwise ? 2 * kPi : -2 * kPi, true);
    return Close();
}

Path& Path::AddRoundedRect(const Rect& r, float radius, bool clockwise) {
    if (r.width <= 0 || r.height <= 0) {
        return *this;
    }
    // The radius is held to half the shorter side, so corner arcs cannot overlap: a 100 by 40
    // rectangle asked for 30 gets 20 and has half-circle ends.
    const float rad = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    if (rad <= 0) {
        const Vec2 pts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        if (clockwise) {
            AddPolygon(pts);
        } else {
            const Vec2 rev[4] = {pts[3], pts[2], pts[1], pts[0]};
            AddPolygon(rev);
        }
        return *this;
    }
    const float q = kPi / 2;
    if (clockwise) {
        // The corners go top right, bottom right, bottom left, top left. Each later arc begins
        // with a line from the one before, which draws the straight side; Close draws the last.
        ArcSegments({x1 - rad, y0 + rad}, rad, rad, -q, q, true);
        ArcSegments({x1 - rad, y1 - rad}, rad, rad, 0, q, false);
        ArcSegments({x0 + rad, y1 - rad}, rad, rad, q, q, false);
        ArcSegments({x0 + rad, y0 + rad}, rad, rad, 2 * q, q, false);
    } else {
        // The same outline backwards, starting at the top of the top left corner and going down
        // the left side, so that it can cut a hole in a clockwise shape.
        ArcSegments({x0 + rad, y0 + rad}, rad, rad, -q, -q, true);
        ArcSegments({x0 + rad, y1 - rad}, rad, rad, 2 * q, -q, false);
        ArcSegments({x1 - rad, y1 - rad}, rad, rad, q, -q, false);
        ArcSegments({x1 - rad, y0 + rad}, rad, rad, 0, -q, false);
    }
    return Close();
}

Path& Path::AddPolygon(std::span<const Vec2> points) {
    // Fewer than three points enclose no area. The points' own direction is kept, so a caller
    // combining shapes decides whether this one adds or cuts.
    if (points.size() < 3) {
        return *this;
    }
    MoveTo(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        LineTo(points[i]);
    }
    return Close();
}

Path& Path::AddRing(Vec2 center, float outerRadius, float innerRadius) {
    AddCircle(center, outerRadius, true);
    // The inner circle runs the other way, so the winding inside it is 1 - 1 = 0. An inner radius
    // not below the outer one is ignored, leaving a full disc.
    if (innerRadius > 0 && innerRadius < outerRadius) {
        AddCircle(center, innerRadius, false);
    }
    return *this;
}

Path& Path::AddArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                   float sweepDegrees) {
    if (outerRadius <= 0 || sweepDegrees == 0 || innerRadius >= outerRadius) {
        return *this;
    }
    // Held to one full turn, beyond which the contour would wind over itself.
    const float sweep = std::clamp(sweepDegrees, -360.0f, 360.0f) * kDeg;
    const float start = startDegrees * kDeg;
    // Outer edge forwards, inner edge back: one contour whose orientation follows the sweep.
    // Normalised to clockwise so that arcs combine with the other shapes of a path.
    const float a0 = sweep > 0 ? start : start + sweep;
    // A start of 90 degrees with a sweep of -60 becomes a start of 30 with a sweep of 60, the same
    // area.
    const float s = std::fabs(sweep);
    ArcSegments(center, outerRadius, outerRadius, a0, s, true);
    // The inner arc is joined by a line at the far end and runs back; without an inner radius, a
    // line to the centre makes a pie slice. At a full turn the two straight edges coincide in
    // opposite directions and cancel.
    if (innerRadius > 0) {
        ArcSegments(center, innerRadius, innerRadius, a0 + s, -s, false);
    } else {
        LineTo(center);
    }
    return Close();
}

// Builds the stroke as overlapping pieces, a quad for each segment and a disc for each point. They
// are all clockwise, so overlaps add up instead of cancelling.
Path& Path::AddStroke(std::span<const Vec2> points, float width, bool closed) {
    if (points.empty() || width <= 0) {
        return *this;
    }
    const float hw = width * 0.5f;
    const std::size_t n = points.size();
    // An open line has one segment fewer than points, so a single point gives none and is drawn as
    // a dot by its disc.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % n];
        const Vec2 d = b - a;
        const float len = d.Length();
        // Repeated points have no direction, and dividing by their length would break the normal;
        // the discs cover the spot.
        if (len <= 1e-6f) {
            continue;
        }
        const Vec2 nrm{-d.y / len * hw, d.x / len * hw};
        Vec2 quad[4] = {a + nrm, b + nrm, b - nrm, a - nrm};
        // From (0,0) to (10,0) at width 4 the corners sum to -80, counter-clockwise, so they are
        // reversed to match the discs.
        if (SignedArea2(quad) < 0) {
            std::reverse(std::begin(quad), std::end(quad));
        }
        AddPolygon(quad);
    }
    // Round joins and caps: a disc at every point.
    for (std::size_t i = 0; i < n; ++i) {
        AddCircle(points[i], hw, true);
    }
    return *this;
}

// Points are transformed before curves are split, so the tolerance is in output pixels and a curve
// drawn larger gets more segments. Contours come back without repeating their first point; the
// reader joins last to first.
std::vector<std::vector<Vec2>> Path::Flatten(const Affine2& t, float tolerance) const {
    std::vector<std::vector<Vec2>> out;
    std::vector<Vec2>* contour = nullptr;
    Vec2 last{};
    // The floor keeps the division below away from zero and the segment count reasonable.
    tolerance = std::max(tolerance, 0.01f);
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Move:
                out.emplace_back();
                // Taken again at each Move, since adding a contour may relocate the earlier ones.
                contour = &out.back();
                last = t.Apply(c.p);
                contour->push_back(last);
                break;
            case Op::Line:
                last = t.Apply(c.p);
                contour->push_back(last);
                break;
            case Op::Cubic: {
                const Vec2 p0 = last;
                const Vec2 p1 = t.Apply(c.c1);
                const Vec2 p2 = t.Apply(c.c2);
                const Vec2 p3 = t.Apply(c.p);
                // Wang's bound on the segment count for a flatness of `tolerance`.
                const float dd =
                    std::max((p0 - p1 * 2.0f + p2).Length(), (p1 - p2 * 2.0f + p3).Length());
                // With dd = 4 and a tolerance of 0.25 the root is about 3.46, so the curve takes 4
                // steps; a straight, evenly spaced one has dd = 0 and takes 1.
                const int steps = std::clamp(
                    static_cast<int>(std::ceil(std::sqrt(0.75f * dd / tolerance))), 1, 256);
                // Starts at 1 because the curve's first point was pushed by the command before it.
                for (int i = 1; i <= steps; ++i) {
                    const float u = static_cast<float>(i) / static_cast<float>(steps);
                    const float v = 1 - u;
                    const float b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u,
                                b3 = u * u * u;
                    contour->push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                                        b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
                }
                last = p3;
                break;
            }
            case Op::Close:
                contour = nullptr;
                break;
        }
    }
    std::erase_if(out, [](const std::vector<Vec2>& c) { return c.size() < 3; });
    return out;
}

// ---- Paint ------------------------------------------------------------------------------------

Paint Paint::Solid(Color c) {
    Paint p;
    p.color = c;
    return p;
}

Paint Paint::Linear(Vec2 from, Vec2 to, Color start, Color end) {
    Paint p;
    p.kind = Kind::Linear;
    p.from = from;
    p.to = to;
    p.stops = {{0.0f, start}, {1.0f, end}};
    return p;
}

Paint Paint::Radial(Vec2 center, float radius, Color inner, Color outer) {
    Paint p;
    p.kind = Kind::Radial;
    // A radial paint keeps its centre in `from`, the field a linear one uses for its start.
    p.from = center;
    p.radius = radius;
    p.stops = {{0.0f, inner}, {1.0f, outer}};
    return p;
}

Paint& Paint::Stop(float offset, Color c) {
    const GradientStop s{std::clamp(offset, 0.0f, 1.0f), c};
    // Keeps the stops sorted, as At requires. A stop goes after those of equal offset, so two at
    // 0.5 keep the order they were added in and make a hard edge.
    stops.insert(std::upper_bound(stops.begin(), stops.end(), s,
                                  [](const GradientStop& x, const GradientStop& y) {
                                      return x.offset < y.offset;
                                  }),
                 s);
    return *this;
}

Color Paint::At(Vec2 p) const {
    if (kind == Kind::Solid || stops.empty()) {
        // Stops take precedence over `color` even in a solid paint.
        return stops.empty() ? color : stops.front().color;
    }
    float t = 0;
    if (kind == Kind::Linear) {
        const Vec2 d = to - from;
        const float len2 = d.x * d.x + d.y * d.y;
        // The point is projected on the axis: from (0,0) to (10,0), the point (4,7) gives 40 / 100
        // = 0.4. A zero-length axis, like a zero radius, gives 0 and so the first stop.
        t = len2 > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / len2 : 0;
    } else {
        t = radius > 0 ? (p - from).Length() / radius : 0;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= stops.front().offset) {
        return stops.front().color;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].offset) {
            const float span = stops[i].offset - stops[i - 1].offset;
            const float u = span > 0 ? (t - stops[i - 1].offset) / span : 1.0f;
            // Interpolated premultiplied, so a fade to a transparent stop keeps its hue.
            const Color a = stops[i - 1].color;
            const Color b = stops[i].color;
            const float alpha = a.a + (b.a - a.a) * u;
            // Also guards the division by alpha in mix.
            if (alpha <= 0) {
                return Color::Clear();
            }
            // Halfway from opaque red to clear black, alpha is 0.5 and red is (1 - 0.5) / 0.5 = 1,
            // so the colour stays full red instead of darkening.
            const auto mix = [&](float ca, float cb) {
                return (ca * a.a + (cb * b.a - ca * a.a) * u) / alpha;
            };
            return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), alpha};
        }
    }
    return stops.back().color;
}

// ---- Painter ----------------------------------------------------------------------------------

Painter::Painter(Bitmap& target) : target_(target) {}

void Painter::Save() {
    saved_.push_back({transform_, opacity_});
}

void Painter::Restore() {
    // A Restore without its Save is ignored, leaving transform and opacity as they are.
    if (!saved_.empty()) {
        transform_ = saved_.back().transform;
        opacity_ = saved_.back().opacity;
        saved_.pop_back();
    }
}

namespace {
// Splits a segment at the vertical lines x = lo and x = hi; parts outside are moved onto the line
// they crossed, which keeps the winding seen by every pixel inside.
template <typename F>
void ClipSegmentX(Vec2 a, Vec2 b, float lo, float hi, F&& emit) {
    // Room for the two ends and at most two cuts.
    Vec2 pts[4];
    int n = 0;
    pts[n++] = a;
    auto cut = [&](float x) {
        // The strict comparisons accept a real crossing only, so b.x - a.x cannot be zero in the
        // division.
        if ((a.x < x && b.x > x) || (a.x > x && b.x < x)) {
            const float u = (x - a.x) / (b.x - a.x);
            return std::optional<Vec2>(Vec2{x, a.y + (b.y - a.y) * u});
        }
        return std::optional<Vec2>();
    };
    auto c1 = cut(lo);
    auto c2 = cut(hi);
    if (c1 && c2) {
        // Cuts are stored in the order the segment meets them, so the pieces keep its direction.
        const bool loFirst = (a.x < b.x);
        pts[n++] = loFirst ? *c1 : *c2;
        pts[n++] = loFirst ? *c2 : *c1;
    } else if (c1) {
        pts[n++] = *c1;
    } else if (c2) {
        pts[n++] = *c2;
    }
    pts[n++] = b;
    for (int i = 0; i + 1 < n; ++i) {
        Vec2 p = pts[i];
        Vec2 q = pts[i + 1];
        // From (-4,0) to (4,8) with lo = 0, the cut is at (0,4). The outer half becomes the
        // vertical (0,0) to (0,4), which still counts for the pixels to its right.
        p.x = std::clamp(p.x, lo, hi);
        q.x = std::clamp(q.x, lo, hi);
        emit(p, q);
    }
}

// Adds the signed area a segment contributes to each cell of an accumulation buffer whose running
// row sums are the coverage (the method of font-rs / stb_truetype v2).
void AccumulateLine(std::vector<float>& acc, int stride, int rows, Vec2 p0, Vec2 p1) {
    // A horizontal segment spans no height and so changes no coverage.
    if (p0.y == p1.y) {
        return;
    }
    // The segment is walked downwards, and dir remembers its real direction, so opposite edges of
    // a shape cancel in the running sum.
    float dir = 1.0f;
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1.0f;
    }
    const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    float x = p0.x;
    int yStart = static_cast<int>(std::floor(p0.y));
    // The part above the first row is dropped and x moved along the slope: from y = -2 with dxdy =
    // 0.5, x grows by 1.
    if (p0.y < 0) {
        x -= p0.y * dxdy;
        yStart = 0;
    }
    const int yEnd = std::min(rows, static_cast<int>(std::ceil(p1.y)));
    for (int y = yStart; y < yEnd; ++y) {
        float* line = &acc[static_cast<std::size_t>(y) * stride];
        const float fy = static_cast<float>(y);
        // The height covered within this row, less than 1 in the rows where the segment starts or
        // ends.
        const float dy = std::min(fy + 1.0f, p1.y) - std::max(fy, p0.y);
        const float xnext = x + dxdy * dy;
        const float d = dy * dir;
        const float x0 = std::min(x, xnext);
        const float x1 = std::max(x, xnext);
        const float x0floor = std::floor(x0);
        const int x0i = static_cast<int>(x0floor);
        const float x1ceil = std::ceil(x1);
        const int x1i = static_cast<int>(x1ceil);
        // The segment stays in one pixel column. Going from x 2.2 to 2.4 over a full row, the mean
        // offset is 0.3, so cell 2 gets 0.7 and cell 3 gets 0.3, and the running sum is 1 from
        // there on.
        if (x1i <= x0i + 1) {
            const float xmf = 0.5f * (x + xnext) - x0floor;
            line[x0i] += d - d * xmf;
            line[x0i + 1] += d * xmf;
        } else {
            // The segment crosses several columns, and its height is shared among them so that the
            // shares add up to d. From x 0.5 to 2.5 with d = 1 the cells get 0.0625, 0.4375,
            // 0.4375 and 0.0625, giving running sums of 0.0625, 0.5, 0.9375 and 1.
            const float s = 1.0f / (x1 - x0);
            const float x0f = x0 - x0floor;
            const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
            const float x1f = x1 - x1ceil + 1.0f;
            const float am = 0.5f * s * x1f * x1f;
            line[x0i] += d * a0;
            if (x1i == x0i + 2) {
                line[x0i + 1] += d * (1.0f - a0 - am);
            } else {
                const float a1 = s * (1.5f - x0f);
                line[x0i + 1] += d * (a1 - a0);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi) {
                    line[xi] += d * s;
                }
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                line[x1i - 1] += d * (1.0f - a2 - am);
            }
            line[x1i] += d * am;
        }
        x = xnext;
    }
}
}  // namespace

// Answers an empty mask for nothing to draw, which Composite skips. The margin adds empty pixels
// around the shape for a later blur to spread into.
Painter::Mask Painter::Rasterize(const Path& path, const Affine2& t, int margin) const {
    Mask mask;
    const auto contours = path.Flatten(t);
    if (contours.empty()) {
        return mask;
    }
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& c : contours) {
        for (const Vec2 p : c) {
            // Broken geometry (NaN, infinities, absurd sizes) draws nothing rather than
            // overflowing the integer pixel bounds.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e6f ||
                std::fabs(p.y) > 1e6f) {
                return mask;
            }
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    // The mask is the shape's box cut to the target, so Composite can index rows without further
    // checks.
    const int bx0 = std::max(0, static_cast<int>(std::floor(minX)) - margin);
    const int by0 = std::max(0, static_cast<int>(std::floor(minY)) - margin);
    const int bx1 = std::min(target_.width(), static_cast<int>(std::ceil(maxX)) + margin);
    const int by1 = std::min(target_.height(), static_cast<int>(std::ceil(maxY)) + margin);
    if (bx1 <= bx0 || by1 <= by0) {
        return mask;
    }
    mask.x0 = bx0;
    mask.y0 = by0;
    mask.width = bx1 - bx0;
    mask.height = by1 - by0;
    // Two spare cells: a segment moved onto the right edge writes to cells width and width + 1,
    // which would otherwise spill into the next row.
    const int stride = mask.width + 2;
    std::vector<float> acc(static_cast<std::size_t>(stride) * mask.height, 0.0f);
    const float lo = 0.0f;
    const float hi = static_cast<float>(mask.width);
    const Vec2 origin{static_cast<float>(bx0), static_cast<float>(by0)};
    for (const auto& c : contours) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Vec2 a = c[i] - origin;
            const Vec2 b = c[(i + 1) % c.size()] - origin;
            // Only x is clipped here; AccumulateLine limits the rows itself. Geometry left of the
            // mask has to be kept as vertical pieces, since it sets the winding of the pixels to
            // its right.
            ClipSegmentX(a, b, lo, hi,
                         [&](Vec2 p, Vec2 q) { AccumulateLine(acc, stride, mask.height, p, q); });
        }
    }
    mask.cover.resize(static_cast<std::size_t>(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y) {
        // Each row starts from zero, so a rounding error does not travel to the next.
        float sum = 0;
        const float* line = &acc[static_cast<std::size_t>(y) * stride];
        float* out = &mask.cover[static_cast<std::size_t>(y) * mask.width];
        for (int x = 0; x < mask.width; ++x) {
            sum += line[x];
            // Rounding residue of the running sum is snapped away at both ends.
            const float c = std::fabs(sum);
            // Taking the absolute value lets either direction fill. Overlaps of the same
            // direction, such as a sum of 2, are cut to 1, while opposite contours sum to 0 and
            // leave a hole.
            out[x] = c < 1.0f / 1024.0f ? 0.0f : (c > 1.0f - 1.0f / 1024.0f ? 1.0f : c);
        }
    }
    return mask;
}

void Painter::Composite(const Mask& mask, const Paint& paint) {
    if (mask.cover.empty()) {
        return;
    }
    const bool solid = paint.kind == Paint::Kind::Solid || paint.stops.empty();
    // Leads from target pixels back to the user coordinates in which gradients are given, so a
    // gradient moves and scales with its shape.
    const Affine2 inverse = transform_.Inverse();
    // A solid paint has one colour everywhere, so this value serves for all pixels; a gradient
    // replaces it below.
    Color c = paint.At({});
    for (int y = 0; y < mask.height; ++y) {
        Pixel* row = target_.row(mask.y0 + y) + mask.x0;
        const float* cov = &mask.cover[static_cast<std::size_t>(y) * mask.width];
        for (int x = 0; x < mask.width; ++x) {
            const float k = cov[x] * opacity_;
            if (k <= 0.0f) {
                continue;
            }
            if (!solid) {
                // Gradients are sampled at the pixel's centre.
                c = paint.At(inverse.Apply({static_cast<float>(mask.x0 + x) + 0.5f,
                                            static_cast<float>(mask.y0 + y) + 0.5f}));
            }
            const float a = std::clamp(c.a, 0.0f, 1.0f) * k;
            if (a <= 0.0f) {
                continue;
            }
            Pixel& d = row[x];
            const float keep = 1.0f - a;
            // Source over onto premultiplied pixels: the source is multiplied by a here, while dst
            // already holds its alpha. White at a = 0.5 over opaque black gives 127.5, rounded to
            // 128.
            const auto blend = [&](float src, std::uint8_t dst) {
                const float v = std::clamp(src, 0.0f, 1.0f) * a * 255.0f + dst * keep;
                return static_cast<std::uint8_t>(std::min(255.0f, v + 0.5f));
            };
            d.r = blend(c.r, d.r);
            d.g = blend(c.g, d.g);
            d.b = blend(c.b, d.b);
            // The same blend with a source of 1; half coverage over an opaque pixel gives 127.5 +
            // 127.5 and stays at 255.
            d.a = static_cast<std::uint8_t>(std::min(255.0f, a * 255.0f + d.a * keep + 0.5f));
        }
    }
}

// Common end of the fill and stroke calls below. The transform is applied while flattening, so
// their radii and widths are in user units and scale with it.
void Painter::Fill(const Path& path, const Paint& paint) {
    Composite(Rasterize(path, transform_, 1), paint);
}

void Painter::FillCircle(Vec2 center, float radius, const Paint& paint) {
    Fill(Path().AddCircle(center, radius), paint);
}

void Painter::FillEllipse(Vec2 center, float rx, float ry, const Paint& paint) {
    Fill(Path().AddEllipse(center, rx, ry), paint);
}

void Painter::FillRoundedRect(const Rect& rect, float radius, const Paint& paint) {
    Fill(Path().AddRoundedRect(rect, radius), paint);
}

void Painter::FillPolygon(std::span<const Vec2> points, const Paint& paint) {
    Fill(Path().AddPolygon(points), paint);
}

void Painter::FillRing(Vec2 center, float outerRadius, float innerRadius, const Paint& paint) {
    Fill(Path().AddRing(center, outerRadius, innerRadius), paint);
}

void Painter::FillArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                      float sweepDegrees, const Paint& paint) {
    Fill(Path().AddArc(center, innerRadius, outerRadius, startDegrees, sweepDegrees), paint);
}

void Painter::StrokeLine(Vec2 a, Vec2 b, float width, const Paint& paint) {
    const Vec2 pts[2] = {a, b};
    Fill(Path().AddStroke(pts, width), paint);
}

void Painter::StrokePolyline(std::span<const Vec2> points, float width, const Paint& paint,
                             bool closed) {
    // Segments and joins are filled as one path, so a translucent paint is blended once and does
    // not darken where they overlap.
    Fill(Path().AddStroke(points, width, closed), paint);
}

namespace {
// One pass of a box blur of radius r along rows (stride 1) or columns.
void BoxBlur(std::vector<float>& data, int width, int height, int r, bool horizontal) {
    if (r <= 0) {
        return;
    }
    const int len = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    // Sums are read from a copy, because results overwrite the data while later windows still need
    // the old values.
    std::vector<float> line(static_cast<std::size_t>(len));
    // The divisor stays the same at the ends, where samples outside count as zero, so coverage
    // fades there.
    const float inv = 1.0f / static_cast<float>(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return horizontal ? data[static_cast<std::size_t>(l) * width + i]
                              : data[static_cast<std::size_t>(i) * width + l];
        };
        for (int i = 0; i < len; ++i) {
            line[i] = at(i);
        }
        float sum = 0;
        for (int i = -r; i <= r; ++i) {
            if (i >= 0 && i < len) {
                sum += line[i];
            }
        }
        for (int i = 0; i < len; ++i) {
            at(i) = sum * inv;
            const int add = i + r + 1;
            const int drop = i - r;
            if (add < len) {
                sum += line[add];
            }
            if (drop >= 0) {
                sum -= line[drop];
            }
        }
    }
}
}  // namespace

void Painter::DropShadow(const Path& path, Vec2 offset, float blur, Color c) {
    // A blur of 8 gives a radius of 4 and a margin of 13 below; a blur under 1 rounds to 0 and
    // leaves the edge sharp.
    const int radius = std::max(0, static_cast<int>(std::lround(blur * 0.5f)));
    // The offset is in user units: move in user space, then map.
    const Affine2 t = transform_ * Affine2::Translate(offset);
    // Each of the three passes spreads by up to one radius, so a smaller margin would cut the soft
    // edge off.
    Mask mask = Rasterize(path, t, 3 * radius + 1);
    // Three box passes approximate a Gaussian of about `blur` pixels.
    for (int pass = 0; pass < 3; ++pass) {
        BoxBlur(mask.cover, mask.width, mask.height, radius, true);
        BoxBlur(mask.cover, mask.width, mask.height, radius, false);
    }
    // Blended at once with the current opacity, so the shadow has to be drawn before the shape
    // that lies on it.
    Composite(mask, Paint::Solid(c));
}

// Answers a buffer of the target's full size, row by row, with zero outside the shape. The
// transform counts but the opacity does not, and the target is left untouched.
std::vector<float> Painter::Coverage(const Path& path) const {
    std::vector<float> out(static_cast<std::size_t>(target_.width()) * target_.height(), 0.0f);
    const Mask mask = Rasterize(path, transform_, 0);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            out[static_cast<std::size_t>(mask.y0 + y) * target_.width() + mask.x0 + x] =
                mask.cover[static_cast<std::size_t>(y) * mask.width + x];
        }
    }
    return out;
}

}  // namespace engine
