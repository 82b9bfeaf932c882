/*
 * Paints the chest and gift pictures in layers onto a fresh transparent bitmap. DrawBox and
 * DrawGiftBox scale the painter by the pixel size, so the drawing routines work in a unit square
 * and keep their proportions at any size. Each picture sets up a BoxColors palette, has BoxBase
 * paint the shared shadow, front and lid, and adds its own decoration around that call. Later
 * fills cover earlier ones, so the order of calls decides what lies in front.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/art/art.hpp"
#include "game/art/art_util.hpp"

namespace wumble {

using art::Hsv;
using art::Shade;
using engine::Color;
using engine::Paint;
using engine::Painter;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

void FillRect(Painter& p, const Rect& r, const Paint& paint) {
    p.FillRoundedRect(r, 0.0f, paint);
}

// The shared box body in unit space: a front face with a lid band, standing on a shadow.
struct BoxColors {
    // Palettes are filled by position, so swapping two colours still compiles. In each pair the
    // plain colour starts a gradient and the Dark one ends it; outline also tints the drop shadow.
    Color body, bodyDark, lid, lidDark, ribbon, ribbonDark, outline;
};

// The front spans y 0.40 to 0.86 and the lid 0.30 to 0.46, so the lid, painted later, hides the
// front's top edge. It also overhangs by 0.05 on either side.
constexpr Rect kFront{0.17f, 0.4f, 0.66f, 0.46f};
constexpr Rect kLid{0.12f, 0.3f, 0.76f, 0.16f};

void BoxBase(Painter& p, const BoxColors& c, bool ribbon) {
    p.FillEllipse({0.5f, 0.87f}, 0.36f, 0.05f,
                  Paint::Radial({0.5f, 0.87f}, 0.36f, Color::Hex(0x203040, 0.35f),
                                Color::Hex(0x203040, 0.0f)));
    engine::Path front;
    front.AddRoundedRect(kFront, 0.05f);
    p.DropShadow(front, {0, 0.01f}, 3, c.outline.WithAlpha(0.3f));
    // The rim is a larger rectangle laid under the face, 0.018 bigger on each side, so the face
    // keeps the full size of kFront.
    p.FillRoundedRect(
        {kFront.x - 0.018f, kFront.y - 0.018f, kFront.width + 0.036f, kFront.height + 0.036f},
        0.065f, Paint::Solid(c.outline));
    p.FillRoundedRect(
        kFront, 0.05f,
        Paint::Linear({0, kFront.y}, {0, kFront.y + kFront.height}, c.body, c.bodyDark));
    if (ribbon) {
        // Painted before the lid, so the lid's rim cuts across the strip; x 0.45 to 0.55 keeps it
        // centred.
        FillRect(p, Rect{0.45f, kFront.y, 0.1f, kFront.height},
                 Paint::Linear({0.45f, 0}, {0.55f, 0}, c.ribbon, c.ribbonDark));
    }
    p.FillRoundedRect({kLid.x - 0.018f, kLid.y - 0.018f, kLid.width + 0.036f, kLid.height + 0.036f},
                      0.06f, Paint::Solid(c.outline));
    p.FillRoundedRect(
        kLid, 0.045f,
        Paint::Linear({0, kLid.y}, {0, kLid.y + kLid.height}, Shade(c.lid, 0.15f), c.lidDark));
    if (ribbon) {
        FillRect(p, Rect{0.45f, kLid.y, 0.1f, kLid.height},
                 Paint::Linear({0.45f, 0}, {0.55f, 0}, c.ribbon, c.ribbonDark));
    }
    // gloss on the lid
    p.FillRoundedRect({kLid.x + 0.04f, kLid.y + 0.025f, 0.18f, 0.035f}, 0.017f,
                      Paint::Solid(Color::White().WithAlpha(0.35f)));
}

void Bow(Painter& p, Vec2 c, float size, Color ribbon, Color dark, Color outline) {
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        engine::Path loop;
        loop.AddEllipse({c.x + s * size * 0.55f, c.y - size * 0.25f}, size * 0.55f, size * 0.35f);
        // The turn has to be about c, so c is moved to the origin and back around it. Restore ends
        // the turn before the tail is drawn and before the other side starts.
        p.Save();
        p.Translate({c.x, c.y});
        p.Rotate(s * -25.0f);
        p.Translate({-c.x, -c.y});
        p.FillEllipse({c.x + s * size * 0.55f, c.y - size * 0.2f}, size * 0.6f, size * 0.4f,
                      Paint::Solid(outline));
        p.FillEllipse({c.x + s * size * 0.55f, c.y - size * 0.2f}, size * 0.5f, size * 0.3f,
                      Paint::Linear({c.x, c.y - size * 0.5f}, {c.x, c.y + size * 0.1f},
                                    Shade(ribbon, 0.2f), dark));
        p.FillEllipse({c.x + s * size * 0.6f, c.y - size * 0.2f}, size * 0.2f, size * 0.12f,
                      Paint::Solid(Shade(dark, -0.2f)));
        p.Restore();
        // tails
        const std::vector<Vec2> tail = {{c.x, c.y},
                                        {c.x + s * size * 0.5f, c.y + size * 0.7f},
                                        {c.x + s * size * 0.25f, c.y + size * 0.65f}};
        art::FillOutlined(p, tail, Paint::Solid(dark), outline, size * 0.08f);
    }
    // The knot goes on last to cover the place where loops and tails meet.
    p.FillCircle(c, size * 0.25f, Paint::Solid(outline));
    p.FillCircle(c, size * 0.18f, Paint::Solid(ribbon));
}

void NormalBox(Painter& p) {
    const BoxColors c{Hsv(32, 0.5f, 0.9f),  Hsv(28, 0.6f, 0.7f),  Hsv(34, 0.5f, 0.95f),
                      Hsv(28, 0.6f, 0.75f), Hsv(355, 0.7f, 0.9f), Hsv(355, 0.75f, 0.7f),
                      Hsv(22, 0.7f, 0.35f)};
    // BoxBase is told to leave out the ribbon because the plank lines run across the whole front
    // and would cross it; the strips follow after them.
    BoxBase(p, c, false);
    // planks
    for (int i = 1; i <= 2; ++i) {
        const float y = kFront.y + kFront.height * static_cast<float>(i) / 3.0f;
        p.StrokeLine({kFront.x + 0.02f, y}, {kFront.x + kFront.width - 0.02f, y}, 0.012f,
                     Paint::Solid(c.outline.WithAlpha(0.35f)));
    }
    // corner braces
    for (const float x : {kFront.x + 0.06f, kFront.x + kFront.width - 0.06f}) {
        FillRect(p, Rect{x - 0.03f, kFront.y + 0.02f, 0.06f, kFront.height - 0.04f},
                 Paint::Solid(Shade(c.bodyDark, -0.1f)));
        for (const float y : {kFront.y + 0.06f, kFront.y + kFront.height - 0.06f}) {
            p.FillCircle({x, y}, 0.012f, Paint::Solid(Hsv(40, 0.2f, 0.95f)));
        }
    }
    // a ribbon crossing the front and the lid, with a small bow
    FillRect(p, Rect{0.45f, kFront.y, 0.1f, kFront.height},
             Paint::Linear({0.45f, 0}, {0.55f, 0}, c.ribbon, c.ribbonDark));
    FillRect(p, Rect{0.45f, kLid.y, 0.1f, kLid.height},
             Paint::Linear({0.45f, 0}, {0.55f, 0}, c.ribbon, c.ribbonDark));
    Bow(p, {0.5f, 0.29f}, 0.1f, c.ribbon, c.ribbonDark, c.outline);
}

void MysteryBox(Painter& p) {
    const BoxColors c{Hsv(275, 0.55f, 0.8f), Hsv(270, 0.65f, 0.55f), Hsv(280, 0.5f, 0.9f),
                      Hsv(272, 0.65f, 0.6f), Hsv(45, 0.75f, 1.0f),   Hsv(38, 0.85f, 0.8f),
                      Hsv(270, 0.7f, 0.25f)};
    // a glow behind
    p.FillCircle({0.5f, 0.55f}, 0.46f,
                 Paint::Radial({0.5f, 0.55f}, 0.46f, Hsv(285, 0.4f, 1.0f, 0.6f),
                               Hsv(285, 0.4f, 1.0f, 0.0f)));
    // The glow is already painted, so the box covers its middle and leaves a halo. There is no
    // ribbon strip here: c.ribbon is the gold of the corners and the question mark.
    BoxBase(p, c, false);
    // gold corners
    for (const float x : {kFront.x + 0.015f, kFront.x + kFront.width - 0.075f}) {
        p.FillRoundedRect({x, kFront.y + kFront.height - 0.075f, 0.06f, 0.06f}, 0.015f,
                          Paint::Solid(c.ribbon));
    }
    // the question mark
    const Vec2 q{0.5f, 0.56f};
    // With y down, 190 to 420 runs from the left over the top to the lower right (420 is 60
    // degrees); the extra point pulls the stroke back to the centre line as the stem.
    auto hook = art::ArcPoints({q.x, q.y - 0.05f}, 0.075f, 0.07f, 190, 420, 20);
    hook.push_back({q.x, q.y + 0.06f});
    // The wide stroke goes under the narrow one and leaves a rim of (0.075 - 0.045) / 2 = 0.015 on
    // each side.
    p.StrokePolyline(hook, 0.075f, Paint::Solid(c.outline));
    p.StrokePolyline(
        hook, 0.045f,
        Paint::Linear({0, q.y - 0.12f}, {0, q.y + 0.06f}, Shade(c.ribbon, 0.4f), c.ribbon));
    p.FillCircle({q.x, q.y + 0.14f}, 0.038f, Paint::Solid(c.outline));
    p.FillCircle({q.x, q.y + 0.14f}, 0.024f, Paint::Solid(c.ribbon));
    art::Sparkle(p, {0.2f, 0.24f}, 0.05f, Hsv(50, 0.3f, 1.0f));
    art::Sparkle(p, {0.83f, 0.2f}, 0.035f, Hsv(300, 0.2f, 1.0f));
}

void FreeBox(Painter& p) {
    const BoxColors c{Hsv(135, 0.5f, 0.8f),  Hsv(140, 0.6f, 0.58f), Hsv(130, 0.45f, 0.88f),
                      Hsv(138, 0.6f, 0.62f), Hsv(50, 0.7f, 1.0f),   Hsv(40, 0.8f, 0.85f),
                      Hsv(150, 0.7f, 0.25f)};
    BoxBase(p, c, true);
    // polka dots
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row, giving x 0.26 or 0.66 and y 0.52 or 0.72,
        // clear of the ribbon at 0.45 to 0.55.
        const float x = kFront.x + 0.09f + static_cast<float>(i % 2) * 0.4f;
        const float y = kFront.y + 0.12f + static_cast<float>(i / 2) * 0.2f;
        p.FillCircle({x, y}, 0.03f, Paint::Solid(Color::White().WithAlpha(0.45f)));
    }
    Bow(p, {0.5f, 0.28f}, 0.16f, c.ribbon, c.ribbonDark, c.outline);
}

// A jigsaw piece outline centred on c, `s` wide: knobs out on the top and right, a notch in at
// the bottom.
std::vector<Vec2> PuzzlePiece(Vec2 c, float s) {
    std::vector<Vec2> pts;
    const float h = s * 0.5f;
    // Appends one edge: its start corner, the point 38% along it, then the arc. The end corner is
    // left to the next call, which is why bl is added by hand after the last one; the straight
    // left side comes from closing the shape. Edges must be given in order around the piece.
    auto knob = [&](Vec2 from, Vec2 to, Vec2 out, bool inward) {
        const Vec2 mid = engine::Lerp(from, to, 0.5f);
        const Vec2 a = engine::Lerp(from, to, 0.38f);
        pts.push_back(from);
        pts.push_back(a);
        const float r = s * 0.16f;
        const float dir = inward ? -1.0f : 1.0f;
        const Vec2 centre = mid + out * (dir * r * 0.9f);
        // The angle from the knob's centre back to the edge. For the top edge, out = (0, -1) gives
        // 90 degrees, which is down on screen.
        const float base = std::atan2(-out.y * dir, -out.x * dir);
        for (int i = 1; i < 20; ++i) {
            const float t = static_cast<float>(i) / 20.0f;
            // The arc starts 0.7 radians past base and stops short of it by about as much, leaving
            // the neck open. Inward knobs turn the other way, so that the points still run from
            // `from` towards `to` and the outline does not cross itself.
            const float ang = base + (inward ? -1.0f : 1.0f) * (0.7f + t * (2.0f * kPi - 1.4f));
            pts.push_back({centre.x + std::cos(ang) * r, centre.y + std::sin(ang) * r});
        }
    };
    const Vec2 tl{c.x - h, c.y - h}, tr{c.x + h, c.y - h}, br{c.x + h, c.y + h},
        bl{c.x - h, c.y + h};
    knob(tl, tr, {0, -1}, false);
    knob(tr, br, {1, 0}, false);
    knob(br, bl, {0, 1}, true);
    pts.push_back(bl);
    return pts;
}

void PuzzleBox(Painter& p) {
    const BoxColors c{Hsv(200, 0.55f, 0.9f), Hsv(205, 0.65f, 0.65f), Hsv(198, 0.5f, 0.95f),
                      Hsv(205, 0.65f, 0.7f), Hsv(20, 0.75f, 1.0f),   Hsv(15, 0.8f, 0.8f),
                      Hsv(215, 0.75f, 0.28f)};
    BoxBase(p, c, false);
    const auto piece = PuzzlePiece({0.48f, 0.65f}, 0.24f);
    // Stroked before the fill, which then covers the inner half and leaves a rim of about 0.02.
    // The closing flag adds the left side.
    p.StrokePolyline(piece, 0.04f, Paint::Solid(c.outline), true);
    p.FillPolygon(piece,
                  Paint::Linear({0.4f, 0.5f}, {0.56f, 0.74f}, Shade(c.ribbon, 0.3f), c.ribbonDark));
    p.FillEllipse({0.42f, 0.6f}, 0.035f, 0.022f, Paint::Solid(Color::White().WithAlpha(0.5f)));
}

}  // namespace

engine::Bitmap DrawBox(int chestType, int sizePx) {
    // Raised before the bitmap is made, so a zero or negative size still gives an 8 by 8 picture.
    sizePx = std::max(sizePx, 8);
    engine::Bitmap bitmap(sizePx, sizePx);
    Painter p(bitmap);
    p.Scale(static_cast<float>(sizePx));
    switch (chestType) {
        case 1:
            MysteryBox(p);
            break;
        case 2:
            FreeBox(p);
            break;
        case 3:
            PuzzleBox(p);
            break;
        default:
            NormalBox(p);
            break;
    }
    return bitmap;
}

engine::Bitmap DrawGiftBox(int sizePx) {
    sizePx = std::max(sizePx, 8);
    engine::Bitmap bitmap(sizePx, sizePx);
    Painter p(bitmap);
    p.Scale(static_cast<float>(sizePx));
    const BoxColors c{Hsv(335, 0.45f, 0.98f), Hsv(335, 0.6f, 0.78f),  Hsv(330, 0.4f, 1.0f),
                      Hsv(335, 0.55f, 0.82f), Hsv(275, 0.55f, 0.85f), Hsv(275, 0.65f, 0.6f),
                      Hsv(330, 0.7f, 0.3f)};
    BoxBase(p, c, true);
    for (int i = 0; i < 3; ++i) {
        const float x = kFront.x + 0.1f + static_cast<float>(i) * 0.23f;
        // The stars fall at x 0.27, 0.50 and 0.73; the middle one would sit on the ribbon and is
        // left out.
        if (std::fabs(x - 0.5f) < 0.08f) {
            continue;
        }
        p.FillPolygon(art::StarPoints({x, kFront.y + 0.2f}, 0.045f, 0.02f),
                      Paint::Solid(Color::White().WithAlpha(0.6f)));
    }
    Bow(p, {0.5f, 0.28f}, 0.15f, c.ribbon, c.ribbonDark, c.outline);
    return bitmap;
}

}  // namespace wumble
