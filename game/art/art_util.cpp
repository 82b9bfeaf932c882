/*
 * Supplies the colour, outline and numeral helpers that the drawing code builds on. Colour helpers
 * return plain values, point helpers return vertices, and the rest paint straight onto the Painter
 * handed in, so nothing is remembered between calls. Numerals come from DigitStrokes, which
 * describes each one in a unit box out of arcs and straight segments; DrawDigits scales these into
 * place, and DigitsWidth works out the same advance without drawing.
 */
#include "game/art/art_util.hpp"

#include <algorithm>
#include <cmath>

namespace wumble::art {

using engine::Color;
using engine::Vec2;

namespace {
constexpr float kPi = 3.14159265358979f;
}

float SaneScale(float scale) {
    // This test has to come before the clamp: NaN compares false with both limits and would pass
    // through it. Infinity also draws at 1, not at 8.
    if (!std::isfinite(scale) || scale <= 0.0f) {
        return 1.0f;
    }
    return std::clamp(scale, 0.05f, 8.0f);
}

Color Hsv(float hueDegrees, float saturation, float value, float alpha) {
    float h = std::fmod(hueDegrees, 360.0f);
    // fmod keeps the sign of its argument, so a hue of -30 is still -30 here and becomes 330.
    if (h < 0) {
        h += 360.0f;
    }
    const float s = std::clamp(saturation, 0.0f, 1.0f);
    const float v = std::clamp(value, 0.0f, 1.0f);
    const float c = v * s;
    // The middle channel. Hue 90 gives h / 60 = 1.5, so x = c * (1 - 0.5), and case 1 sets red to
    // half of green's c.
    const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h / 60.0f)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        // Sector 5, and also 6: a tiny negative hue plus 360 can round to exactly 360, where x is
        // 0 and the colour equals that of hue 0.
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, alpha};
}

Color Shade(Color c, float amount) {
    const Color target = amount >= 0 ? Color::White() : Color::Black();
    const Color mixed = Color::Lerp(c, target, std::fabs(amount));
    return mixed.WithAlpha(c.a);
}

engine::Path PolygonPath(std::span<const Vec2> points) {
    engine::Path path;
    path.AddPolygon(points);
    return path;
}

void FillOutlined(engine::Painter& p, std::span<const Vec2> points, const engine::Paint& fill,
                  Color outline, float outlineWidth) {
    p.FillPolygon(points, fill);
    if (outlineWidth > 0) {
        p.StrokePolyline(points, outlineWidth, engine::Paint::Solid(outline), true);
    }
}

void Sparkle(engine::Painter& p, Vec2 c, float radius, Color color) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4.0f - kPi / 2.0f;
        const float r = (i % 2 == 0) ? radius : radius * 0.28f;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    p.FillPolygon(pts, engine::Paint::Solid(color));
    p.FillCircle(c, radius * 0.22f, engine::Paint::Solid(Shade(color, 0.6f)));
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rotationDegrees) {
    std::vector<Vec2> pts;
    // At least two points, so n is never below 4. Five points give n = 10, a vertex every 36
    // degrees.
    const int n = std::max(points, 2) * 2;
    for (int i = 0; i < n; ++i) {
        const float a = rotationDegrees * kPi / 180.0f +
                        static_cast<float>(i) * 2.0f * kPi / static_cast<float>(n);
        const float r = (i % 2 == 0) ? outer : inner;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return pts;
}

std::vector<Vec2> ArcPoints(Vec2 c, float rx, float ry, float fromDegrees, float toDegrees,
                            int segments) {
    std::vector<Vec2> pts;
    const int n = std::max(segments, 1);
    // The bound is inclusive because n segments need n + 1 points; an arc from 0 to 360 thus ends
    // where it began, and an open stroke closes the ring.
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float a = (fromDegrees + (toDegrees - fromDegrees) * t) * kPi / 180.0f;
        pts.push_back({c.x + std::cos(a) * rx, c.y + std::sin(a) * ry});
    }
    return pts;
}

namespace {

// Each digit as strokes in a 0..1 wide, 0..1 tall box (y down).
std::vector<std::vector<Vec2>> DigitStrokes(char d) {
    switch (d) {
        case '0':
            return {ArcPoints({0.5f, 0.5f}, 0.5f, 0.5f, 0, 360, 28)};
        case '1':
            return {{{0.2f, 0.2f}, {0.55f, 0.0f}, {0.55f, 1.0f}}};
        case '2': {
            // With y down, 200 to 380 runs from the left over the top to just below the right
            // side; the two added points make the diagonal and the foot.
            auto s = ArcPoints({0.5f, 0.3f}, 0.45f, 0.3f, 200, 380, 12);
            s.push_back({0.05f, 1.0f});
            s.push_back({0.95f, 1.0f});
            return {s};
        }
        case '3': {
            auto a = ArcPoints({0.5f, 0.26f}, 0.42f, 0.26f, 200, 450, 14);
            auto b = ArcPoints({0.5f, 0.74f}, 0.45f, 0.26f, 270, 520, 14);
            return {a, b};
        }
        case '4':
            return {{{0.7f, 1.0f}, {0.7f, 0.0f}, {0.05f, 0.7f}, {0.95f, 0.7f}}};
        case '5': {
            std::vector<Vec2> s = {{0.9f, 0.0f}, {0.15f, 0.0f}, {0.1f, 0.45f}};
            auto b = ArcPoints({0.5f, 0.68f}, 0.42f, 0.32f, 225, 495, 16);
            s.insert(s.end(), b.begin(), b.end());
            return {s};
        }
        case '6': {
            auto a = ArcPoints({0.5f, 0.68f}, 0.42f, 0.32f, 0, 360, 20);
            std::vector<Vec2> s = {{0.8f, 0.0f}, {0.35f, 0.3f}, {0.1f, 0.62f}};
            return {a, s};
        }
        case '7':
            return {{{0.05f, 0.0f}, {0.95f, 0.0f}, {0.35f, 1.0f}}};
        case '8': {
            auto a = ArcPoints({0.5f, 0.25f}, 0.36f, 0.25f, 0, 360, 18);
            auto b = ArcPoints({0.5f, 0.73f}, 0.44f, 0.27f, 0, 360, 20);
            return {a, b};
        }
        case '9': {
            auto a = ArcPoints({0.5f, 0.32f}, 0.42f, 0.32f, 0, 360, 20);
            std::vector<Vec2> s = {{0.9f, 0.38f}, {0.65f, 0.7f}, {0.2f, 1.0f}};
            return {a, s};
        }
        default:
            // An empty list marks a character as not drawable; DrawDigits then skips it without
            // advancing.
            return {};
    }
}

constexpr float kDigitAspect = 0.6f;    // width / height
constexpr float kDigitSpacing = 0.25f;  // gap / height

}  // namespace

float DigitsWidth(std::string_view text, float height) {
    int n = 0;
    for (const char ch : text) {
        n += (ch >= '0' && ch <= '9') ? 1 : 0;
    }
    if (n == 0) {
        return 0;
    }
    // One gap fewer than digits: "25" at height 10 takes 10 * (0.6 * 2 + 0.25) = 14.5.
    return height *
           (kDigitAspect * static_cast<float>(n) + kDigitSpacing * static_cast<float>(n - 1));
}

float DrawDigits(engine::Painter& p, std::string_view text, Vec2 origin, float height,
                 float strokeWidth, Color color) {
    const float w = height * kDigitAspect;
    float x = origin.x;
    const float top = origin.y - height * 0.5f;
    for (const char ch : text) {
        const auto strokes = DigitStrokes(ch);
        if (strokes.empty()) {
            continue;
        }
        for (const auto& stroke : strokes) {
            std::vector<Vec2> pts;
            pts.reserve(stroke.size());
            for (const Vec2 s : stroke) {
                pts.push_back({x + s.x * w, top + s.y * height});
            }
            p.StrokePolyline(pts, strokeWidth, engine::Paint::Solid(color));
        }
        x += w + height * kDigitSpacing;
    }
    // The loop leaves x one gap past the last digit: for "25" at height 10 it has moved 17, and
    // taking off 2.5 matches DigitsWidth. Without digits x has not moved and no gap is removed.
    return x - origin.x - (x > origin.x ? height * kDigitSpacing : 0.0f);
}

}  // namespace wumble::art
