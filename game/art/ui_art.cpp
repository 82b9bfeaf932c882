/*
 * Paints the game's interface pictures in code, from slots and buttons to banknotes and the full
 * background, into new bitmaps at the asked scale. DrawUi looks a name up in the table held by
 * Entries and calls the drawing function found there. That function builds a Canvas, paints in
 * design units, and hands back the bitmap, with a slice border where the picture is meant to
 * stretch. Shapes go down back to front, so the order of the calls is the layering and moving one
 * changes what covers what. No clock or random source is used; the shared state is two static
 * tables built on first use.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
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

// Used where points are computed here with std::cos and std::sin, which take radians. The arc and
// rotation calls in these drawings take degrees, so the two must not be mixed.
constexpr float kPi = 3.14159265358979f;

// A UI picture is drawn in its base design size (w × h units); the bitmap is that size × scale.
struct Canvas {
    // Must stay declared before painter: members are built in declaration order, and painter is
    // constructed on this bitmap.
    engine::Bitmap bitmap;
    Painter painter;
    // Each side is rounded to whole pixels and kept at 1 or more, so a very small scale still
    // gives a bitmap that can be painted on.
    Canvas(float w, float h, float scale)
        : bitmap(std::max(1, static_cast<int>(std::lround(w * scale))),
                 std::max(1, static_cast<int>(std::lround(h * scale)))),
          painter(bitmap) {
        // The factor comes from the rounded pixel size, not from scale, so the design area fills
        // the bitmap exactly. For 44 units at scale 0.7 the width is 30.8, rounded to 31, and the
        // factor becomes 31/44, about 0.705. Width and height are corrected separately.
        painter.Concat(engine::Affine2::Scale(
            {static_cast<float>(bitmap.width()) / w, static_cast<float>(bitmap.height()) / h}));
    }
};

// Turns a border in design units into bitmap pixels with the same rounding as Canvas, equal on all
// four sides: 14 units at scale 2 give 28. The minimum of 1 keeps a tiny scale from giving a
// border of zero.
engine::SliceBorder Border(int units, float scale) {
    const int b = std::max(1, static_cast<int>(std::lround(static_cast<float>(units) * scale)));
    return {b, b, b, b};
}

// The fade is measured over rx, so the tint reaches zero at the left and right ends. Both callers
// pass an rx much larger than ry, which gives a flat shadow on the ground.
void Shadow(Painter& p, Vec2 c, float rx, float ry) {
    p.FillEllipse(c, rx, ry,
                  Paint::Radial(c, rx, Color::Hex(0x203040, 0.3f), Color::Hex(0x203040, 0.0f)));
}

// Three layers: a tinted copy 4 units lower as the shadow, the plate, and an inset whose gradient
// runs darker to lighter, against the plate's, so it looks sunken. Gradient ends are canvas
// coordinates, not relative to the shape: the plate spans y 4 to 120 and so does its gradient.
// Moving a shape means moving its gradient too.
UiArt Slot(float scale) {
    Canvas c(128, 128, scale);
    auto& p = c.painter;
    p.FillRoundedRect({6, 8, 116, 116}, 26, Paint::Solid(Color::Hex(0x2E6B5A, 0.25f)));
    p.FillRoundedRect(
        {6, 4, 116, 116}, 26,
        Paint::Linear({0, 4}, {0, 120}, Color::Hex(0xF4FBF0, 0.85f), Color::Hex(0xD8EEDC, 0.85f)));
    p.FillRoundedRect(
        {14, 12, 100, 100}, 20,
        Paint::Linear({0, 12}, {0, 112}, Color::Hex(0xC9E6CF, 0.7f), Color::Hex(0xE6F5E4, 0.7f)));
    // The bitmap is moved out once the last shape is down. The painter was built on it, so nothing
    // may be drawn through the painter after this. The second member is left at its default
    // because this picture carries no slice border.
    return {std::move(c.bitmap), {}};
}

// The triangle reaches 0.45 r to the left of c and 0.65 r to the right, which puts its centre of
// mass about 0.08 r left of c. Callers make up for that by passing a point 1 or 2 units right of
// the middle of their button or screen.
void PlayTriangle(Painter& p, Vec2 c, float r, Color color) {
    const std::vector<Vec2> tri = {{c.x - r * 0.45f, c.y - r * 0.6f},
                                   {c.x + r * 0.65f, c.y},
                                   {c.x - r * 0.45f, c.y + r * 0.6f}};
    p.FillPolygon(tri, Paint::Solid(color));
    // Stroking in the fill colour grows the shape by half the stroke width, 0.09 r, past the
    // polygon's edge. With r = 13 that is about 1.2 units to allow for when fitting the sign into
    // a button.
    p.StrokePolyline(tri, r * 0.18f, Paint::Solid(color), true);
}

// All measures are fractions of s, so the lock scales as one piece around c.
void Lock(Painter& p, Vec2 c, float s) {
    const Color metal = Hsv(45, 0.7f, 0.98f);
    const Color dark = Hsv(35, 0.8f, 0.5f);
    // The ends of the arc lie at c.y - 0.1 s, just below the body's top edge at c.y - 0.12 s. The
    // shackle is therefore drawn first, and the body hides its cut ends.
    const auto shackle = art::ArcPoints({c.x, c.y - s * 0.1f}, s * 0.28f, s * 0.32f, 180, 360, 16);
    p.StrokePolyline(shackle, s * 0.16f, Paint::Solid(dark));
    // The same arc again with a thinner, lighter stroke. What remains of the 0.16 s stroke beneath
    // is a dark outline 0.035 s wide on either side.
    p.StrokePolyline(shackle, s * 0.09f, Paint::Solid(Hsv(45, 0.15f, 0.9f)));
    p.FillRoundedRect({c.x - s * 0.45f, c.y - s * 0.12f, s * 0.9f, s * 0.66f}, s * 0.14f,
                      Paint::Solid(dark));
    p.FillRoundedRect(
        {c.x - s * 0.39f, c.y - s * 0.07f, s * 0.78f, s * 0.55f}, s * 0.1f,
        Paint::Linear({0, c.y - s * 0.1f}, {0, c.y + s * 0.5f}, Shade(metal, 0.3f), metal));
    // The keyhole is this circle plus a narrow slot that starts at the circle's centre, so the two
    // join without a gap.
    p.FillCircle({c.x, c.y + s * 0.15f}, s * 0.08f, Paint::Solid(dark));
    p.FillRoundedRect({c.x - s * 0.03f, c.y + s * 0.15f, s * 0.06f, s * 0.18f}, s * 0.03f,
                      Paint::Solid(dark));
}

// Shares the plate geometry of Slot, 116 units with corner radius 26, so the two kinds of slot
// line up when they stand side by side; only the colours differ.
UiArt SlotAd(float scale) {
    Canvas c(128, 128, scale);
    auto& p = c.painter;
    p.FillRoundedRect({6, 8, 116, 116}, 26, Paint::Solid(Color::Hex(0x2E4B6B, 0.3f)));
    p.FillRoundedRect(
        {6, 4, 116, 116}, 26,
        Paint::Linear({0, 4}, {0, 120}, Color::Hex(0xE4EEFA, 0.92f), Color::Hex(0xC4D6EE, 0.92f)));
    // a dashed inner frame: the slot exists but is not yours yet
    for (int i = 0; i < 16; ++i) {
        // Positions are fractions of a full turn. Dashes start every 1/16 turn, 22.5 degrees, and
        // last 0.035 turn, 12.6 degrees, which leaves gaps of 9.9 degrees. The last one ends at
        // 0.9725, so it does not run into the first.
        const float t0 = static_cast<float>(i) / 16.0f;
        const float t1 = t0 + 0.035f;
        // The centre {64, 62} is the middle of the plate, which spans x 6 to 122 and y 4 to 120,
        // not the middle of the canvas.
        const auto seg = art::ArcPoints({64, 62}, 46, 46, t0 * 360.0f, t1 * 360.0f, 4);
        p.StrokePolyline(seg, 4, Paint::Solid(Color::Hex(0x7F9CC8, 0.6f)));
    }
    // the video button
    p.FillCircle({64, 56}, 27, Paint::Solid(Color::Hex(0x1F4E8C)));
    // The face is 2 units smaller and 2 units higher than the dark disc under it, so the dark
    // colour shows as a thick lower edge and vanishes at the top.
    p.FillCircle({64, 54}, 25,
                 Paint::Linear({0, 30}, {0, 80}, Color::Hex(0x5FB0FF), Color::Hex(0x2A74D8)));
    PlayTriangle(p, {66, 54}, 13, Color::White());
    // Drawn last so the lock overlaps the lower right part of the video button.
    Lock(p, {92, 88}, 30);
    return {std::move(c.bitmap), {}};
}

UiArt AdSlotHint(float scale) {
    Canvas c(128, 128, scale);
    auto& p = c.painter;
    p.FillRoundedRect({2, 0, 124, 124}, 30, Paint::Solid(Color::Hex(0xFFF3A0, 0.45f)));
    p.FillRoundedRect({10, 8, 108, 108}, 24, Paint::Solid(Color::Hex(0xFFFFFF, 0.25f)));
    engine::Path ring;
    ring.AddRoundedRect({4, 2, 120, 120}, 28);
    // The inner outline is added with false so that the fill leaves it open as a hole. It sits 6
    // units inside the outer one on every side, and its radius is also 6 less, 22 against 28,
    // which keeps the band equally wide around the corners.
    ring.AddRoundedRect({10, 8, 108, 108}, 22, false);
    p.Fill(ring, Paint::Solid(Color::Hex(0xFFD54A, 0.9f)));
    art::Sparkle(p, {100, 22}, 12, Color::Hex(0xFFFFFF));
    art::Sparkle(p, {24, 104}, 8, Color::Hex(0xFFF8D0));
    return {std::move(c.bitmap), {}};
}

// The middle stays unpainted so that what lies beneath can show. The opening of the glow is 116
// units, the size of the plate in Slot, and the larger 144-unit canvas gives the glow room around
// it.
UiArt MergeHighlight(float scale) {
    Canvas c(144, 144, scale);
    auto& p = c.painter;
    // soft outer glow, then a bright rim
    for (int i = 0; i < 6; ++i) {
        // Each pass moves the outer edge 2 units further in while the inner edge stays put, so the
        // bands shrink from 12 units to 2. At 0.1 opacity they add up: the outermost strip gets
        // one layer, the innermost all six, about 0.47 in total. That build-up is the soft fade,
        // so changing the pass count also changes the brightness.
        const float g = static_cast<float>(i) * 2.0f;
        engine::Path ring;
        ring.AddRoundedRect({2 + g, 2 + g, 140 - 2 * g, 140 - 2 * g}, 34 - g);
        ring.AddRoundedRect({14, 14, 116, 116}, 24, false);
        p.Fill(ring, Paint::Solid(Color::Hex(0xFFE45C, 0.1f)));
    }
    engine::Path rim;
    rim.AddRoundedRect({11, 11, 122, 122}, 28);
    // A hole 6 units inside the rim's outer edge, with the radius reduced by the same 6. The rim
    // reaches 3 units into the glow's opening, covering the glow's inner edge.
    rim.AddRoundedRect({17, 17, 110, 110}, 22, false);
    p.Fill(rim, Paint::Linear({0, 11}, {0, 133}, Color::Hex(0xFFFBD0), Color::Hex(0xFFC83A)));
    art::Sparkle(p, {124, 20}, 10, Color::White());
    art::Sparkle(p, {20, 124}, 7, Color::White());
    return {std::move(c.bitmap), {}};
}

// Just the empty badge; no digits are painted. The white disc of radius 19 under the orange one of
// radius 16 leaves a 3-unit white border.
UiArt LevelBadge(float scale) {
    Canvas c(44, 44, scale);
    auto& p = c.painter;
    p.FillCircle({22, 23.5f}, 19, Paint::Solid(Color::Hex(0x000000, 0.2f)));
    p.FillCircle({22, 22}, 19, Paint::Solid(Color::Hex(0xFFFFFF)));
    p.FillCircle({22, 22}, 16,
                 Paint::Linear({0, 6}, {0, 38}, Color::Hex(0xFFB347), Color::Hex(0xF0642B)));
    p.FillEllipse({17, 14}, 6, 3, Paint::Solid(Color::Hex(0xFFFFFF, 0.45f)));
    return {std::move(c.bitmap), {}};
}

// Everything is a multiple of r, so one routine serves the large coin at r = 28 and the small one
// in the bin at r = 9. The dark disc is shifted down by 0.08 r, so a coin needs that much extra
// room below: in Coin it ends at 31 + 28 * 1.08, about 61 of 64 units.
void CoinAt(Painter& p, Vec2 c, float r) {
    p.FillCircle({c.x, c.y + r * 0.08f}, r, Paint::Solid(Hsv(32, 0.9f, 0.6f)));
    p.FillCircle(
        c, r,
        Paint::Linear({c.x, c.y - r}, {c.x, c.y + r}, Hsv(50, 0.7f, 1.0f), Hsv(38, 0.9f, 0.92f)));
    p.FillRing(c, r * 0.78f, r * 0.68f, Paint::Solid(Hsv(36, 0.85f, 0.8f)));
    // an embossed "W" leaf mark: the game's coin
    p.FillPolygon(art::StarPoints(c, r * 0.42f, r * 0.2f), Paint::Solid(Hsv(40, 0.8f, 0.85f)));
    // The lighter star is a little smaller and shifted up and left, so the darker one below stays
    // visible mainly at the lower right. That uneven edge is what makes the mark look raised.
    p.FillPolygon(art::StarPoints({c.x - r * 0.03f, c.y - r * 0.04f}, r * 0.38f, r * 0.17f),
                  Paint::Solid(Hsv(52, 0.45f, 1.0f)));
    p.FillEllipse({c.x - r * 0.4f, c.y - r * 0.5f}, r * 0.22f, r * 0.12f,
                  Paint::Solid(Color::White().WithAlpha(0.6f)));
}

UiArt Coin(float scale) {
    Canvas c(64, 64, scale);
    CoinAt(c.painter, {32, 31}, 28);
    return {std::move(c.bitmap), {}};
}

UiArt CoinBurst(float scale) {
    Canvas c(40, 40, scale);
    auto& p = c.painter;
    // The glow fades to nothing at radius 19, just inside the 40-unit canvas, so it has no hard
    // edge at the border of the bitmap.
    p.FillCircle(
        {20, 20}, 19,
        Paint::Radial({20, 20}, 19, Color::Hex(0xFFF2A0, 0.6f), Color::Hex(0xFFF2A0, 0.0f)));
    CoinAt(p, {20, 20}, 13);
    art::Sparkle(p, {32, 8}, 6, Color::White());
    return {std::move(c.bitmap), {}};
}

// Banknotes of hue `hue`; a country's notes carry a band of `band` at their left end.
UiArt Cash(float scale, float hue = 140, std::optional<Color> band = std::nullopt) {
    Canvas c(64, 64, scale);
    auto& p = c.painter;
    // From here to Restore the origin is the middle of the canvas and the axes are turned by 12
    // degrees. The coordinates below are offsets from the centre of the note, so the whole note
    // tilts as one.
    p.Save();
    p.Translate({32, 32});
    p.Rotate(-12);
    const Color green = Hsv(hue, 0.55f, 0.78f);
    const Color dark = Hsv(hue + 5, 0.7f, 0.4f);
    // Drawn first and reaching down to y 18, while the front note's outline ends at 15; the strip
    // between them is all that shows of it.
    p.FillRoundedRect({-27, -14, 54, 32}, 5, Paint::Solid(Shade(dark, -0.2f)));  // a second note
    p.FillRoundedRect({-29, -19, 58, 34}, 5, Paint::Solid(dark));
    p.FillRoundedRect({-27, -17, 54, 30}, 4,
                      Paint::Linear({0, -17}, {0, 13}, Shade(green, 0.25f), green));
    if (band) {
        // Painted over the note's face but before the light dots at x = -20 and 20, so the left
        // dot stays visible across the edge of the band.
        p.FillRoundedRect({-27, -17, 9, 30}, 3, Paint::Solid(*band));
    }
    p.FillCircle({0, -2}, 9, Paint::Solid(Shade(green, 0.45f)));
    p.FillRing({0, -2}, 9, 7, Paint::Solid(dark));
    // a "$"-like mark in strokes
    const auto s = art::ArcPoints({0, -4.5f}, 3.5f, 2.8f, 0, -270, 10);
    const auto s2 = art::ArcPoints({0, 0.8f}, 3.5f, 2.8f, -90, 180, 10);
    p.StrokePolyline(s, 1.8f, Paint::Solid(dark));
    p.StrokePolyline(s2, 1.8f, Paint::Solid(dark));
    p.StrokeLine({0, -9}, {0, 5}, 1.5f, Paint::Solid(dark));
    for (const float x : {-20.0f, 20.0f}) {
        p.FillCircle({x, -2}, 3, Paint::Solid(Shade(green, 0.4f)));
    }
    p.Restore();
    return {std::move(c.bitmap), {}};
}

// The end caps, with radii up to 13.5, fit inside the 14-unit border, so stretching the bar
// lengthens only its straight middle part.
UiArt ExpBarBack(float scale) {
    Canvas c(96, 28, scale);
    auto& p = c.painter;
    p.FillRoundedRect({0, 1, 96, 27}, 13.5f, Paint::Solid(Color::Hex(0x1E3A4A, 0.35f)));
    p.FillRoundedRect({0, 0, 96, 26}, 13, Paint::Solid(Color::Hex(0x2F4F63)));
    p.FillRoundedRect({3, 3, 90, 20}, 10,
                      Paint::Linear({0, 3}, {0, 23}, Color::Hex(0x1B3142), Color::Hex(0x2A465A)));
    return {std::move(c.bitmap), Border(14, scale)};
}

UiArt ExpBarFill(float scale) {
    Canvas c(96, 28, scale);
    auto& p = c.painter;
    // The same rectangle and radius as the trough in ExpBarBack, on the same canvas size and with
    // the same border. Stretched to equal sizes, the fill lands exactly in the trough, so these
    // numbers must change together in both functions.
    p.FillRoundedRect({3, 3, 90, 20}, 10,
                      Paint::Linear({0, 3}, {0, 23}, Color::Hex(0x9CF06A), Color::Hex(0x3DBA3A)));
    p.FillRoundedRect({10, 6, 76, 5}, 2.5f, Paint::Solid(Color::Hex(0xFFFFFF, 0.45f)));
    return {std::move(c.bitmap), Border(14, scale)};
}

// Draws the can in a 112-unit design space and, when open, tilts the lid and adds a coin. The two
// Save calls nest: the outer one holds the shrink for the whole picture, the inner one the tilt
// for the lid alone.
void Bin(Painter& p, bool open) {
    const Color body = Hsv(205, 0.35f, 0.85f);
    const Color dark = Hsv(210, 0.55f, 0.45f);
    // room above for the open lid
    p.Save();
    // At 0.85 the 112 units take up 95.2, leaving 16.8, and half of that, 8.4, centres the picture
    // sideways. The 14 units downward leave most of the spare height at the top, where the open
    // lid rises.
    p.Translate({8.4f, 14});
    p.Scale(0.85f);
    Shadow(p, {56, 104}, 34, 6);
    // can body: slightly narrower at the bottom
    const std::vector<Vec2> can = {{26, 40}, {86, 40}, {80, 100}, {32, 100}};
    art::FillOutlined(p, can, Paint::Linear({26, 0}, {86, 0}, Shade(body, 0.3f), body), dark, 4);
    for (const float x : {42.0f, 56.0f, 70.0f}) {
        // The lower end moves towards the middle line x = 56 by a tenth of its distance, so the
        // ribs follow the tapering can: 42 goes to 43.4, 56 stays, and 70 goes to 68.6.
        p.StrokeLine({x, 50}, {x + (x - 56) * -0.1f, 92}, 5, Paint::Solid(Shade(body, -0.25f)));
    }
    p.Save();
    if (open) {
        // Moving to {24, 36}, rotating and moving back turns the lid around that point near its
        // left end, which acts as the hinge. Without the pair of moves it would swing around the
        // origin and leave the can.
        p.Translate({24, 36});
        p.Rotate(-28);
        p.Translate({-24, -36});
    }
    p.FillRoundedRect({18, 26, 76, 14}, 6, Paint::Solid(dark));
    p.FillRoundedRect({20, 28, 72, 10}, 5,
                      Paint::Linear({0, 28}, {0, 38}, Shade(body, 0.4f), body));
    p.FillRoundedRect({46, 17, 20, 11}, 5, Paint::Solid(dark));
    p.FillRoundedRect({49, 20, 14, 6}, 3, Paint::Solid(Shade(body, 0.4f)));
    // Ends the tilt before the coin is drawn; otherwise the coin would turn with the lid.
    p.Restore();
    if (open) {
        // coins waiting inside: a sale pays
        CoinAt(p, {60, 34}, 9);
    }
    p.Restore();
}

// Both states use the same canvas and the same can position, so swapping one picture for the other
// moves only the lid.
UiArt Trash(float scale, bool open) {
    Canvas c(112, 112, scale);
    Bin(c.painter, open);
    return {std::move(c.bitmap), {}};
}

// Here c is an anchor, not the middle: the box reaches 0.3 s above it and 0.45 s below. The dark
// base is drawn first and stays visible as the outline and as the thin line between lid and front,
// from -0.14 s to -0.12 s.
void Crate(Painter& p, Vec2 c, float s) {
    const Color wood = Hsv(32, 0.5f, 0.92f);
    const Color dark = Hsv(22, 0.7f, 0.38f);
    p.FillRoundedRect({c.x - s * 0.5f, c.y - s * 0.3f, s, s * 0.75f}, s * 0.08f,
                      Paint::Solid(dark));
    p.FillRoundedRect({c.x - s * 0.45f, c.y - s * 0.12f, s * 0.9f, s * 0.52f}, s * 0.06f,
                      Paint::Linear({0, c.y}, {0, c.y + s * 0.4f}, wood, Shade(wood, -0.2f)));
    p.FillRoundedRect({c.x - s * 0.47f, c.y - s * 0.28f, s * 0.94f, s * 0.14f}, s * 0.05f,
                      Paint::Solid(Shade(wood, 0.15f)));
    p.FillRoundedRect({c.x - s * 0.07f, c.y - s * 0.3f, s * 0.14f, s * 0.72f}, 0,
                      Paint::Solid(Hsv(355, 0.7f, 0.9f)));
}

UiArt BoxButton(float scale) {
    Canvas c(168, 168, scale);
    auto& p = c.painter;
    Shadow(p, {84, 156}, 66, 9);
    p.FillCircle({84, 86}, 74, Paint::Solid(Color::Hex(0xB5651D)));
    p.FillCircle({84, 80}, 74,
                 Paint::Linear({0, 6}, {0, 154}, Color::Hex(0xFFE08A), Color::Hex(0xF5A623)));
    p.FillCircle({84, 80}, 60,
                 Paint::Linear({0, 20}, {0, 140}, Color::Hex(0xFFF5DA), Color::Hex(0xFFE2A6)));
    // With s = 84 the furthest corner of the crate is about 55 units from the disc's centre, so it
    // stays within the pale disc of radius 60. A much larger s would cross onto the orange rim.
    Crate(p, {84, 78}, 84);
    p.FillEllipse({60, 34}, 22, 9, Paint::Solid(Color::Hex(0xFFFFFF, 0.5f)));
    return {std::move(c.bitmap), {}};
}

// Canvas and centre {84, 80} are those of BoxButton, and the ring's outer radius 74 is that of the
// button's face, so the two pictures must be placed identically. The ring starts at 62, inside the
// disc's radius of 66, so no gap opens between them.
UiArt BoxButtonFill(float scale) {
    // Drawn with a radial fill over the button's face: a translucent warm disc with a bright rim.
    Canvas c(168, 168, scale);
    auto& p = c.painter;
    p.FillCircle({84, 80}, 66, Paint::Solid(Color::Hex(0x6CD66C, 0.55f)));
    p.FillRing({84, 80}, 74, 62, Paint::Solid(Color::Hex(0x3FB83F, 0.95f)));
    return {std::move(c.bitmap), {}};
}

UiArt Gear(float scale) {
    Canvas c(72, 72, scale);
    auto& p = c.painter;
    const Vec2 ctr{36, 36};
    std::vector<Vec2> pts;
    const int teeth = 8;
    // Four points per tooth, 32 in all, 11.25 degrees apart. The first two of each group lie at
    // radius 31 and form the tip, the other two at 24 form the gap, and the lines joining them
    // become the sloping flanks.
    for (int i = 0; i < teeth * 4; ++i) {
        const float a = (static_cast<float>(i) / static_cast<float>(teeth * 4)) * 2.0f * kPi;
        const float r = (i % 4 == 0 || i % 4 == 1) ? 31.0f : 24.0f;
        pts.push_back({ctr.x + std::cos(a) * r, ctr.y + std::sin(a) * r});
    }
    engine::Path gear;
    gear.AddPolygon(pts);
    // Added with false so the circle is left open as the axle hole instead of being filled.
    gear.AddCircle(ctr, 10, false);
    p.DropShadow(gear, {0, 2}, 2, Color::Hex(0x1E2A3A, 0.35f));
    p.Fill(gear, Paint::Solid(Color::Hex(0x4A5E78)));
    p.Save();
    // Scales the gear around its own centre instead of the canvas corner. The tips shrink from 31
    // to about 26.7, so the dark copy beneath shows as an outline; the hole shrinks too, from 10
    // to 8.6, and that smaller hole is the one seen in the end.
    p.Translate(ctr);
    p.Scale(0.86f);
    p.Translate({-ctr.x, -ctr.y});
    p.Fill(gear, Paint::Linear({0, 8}, {0, 64}, Color::Hex(0xE6EEF8), Color::Hex(0xA9B9CE)));
    p.Restore();
    return {std::move(c.bitmap), {}};
}

UiArt StarIcon(float scale) {
    Canvas c(64, 64, scale);
    auto& p = c.painter;
    const auto outer = art::StarPoints({32, 34}, 30, 14);
    art::FillOutlined(p, outer,
                      Paint::Linear({0, 4}, {0, 62}, Color::Hex(0xFFF07A), Color::Hex(0xFFB020)),
                      Color::Hex(0xC07010), 3.5f);
    p.FillEllipse({24, 24}, 6, 3.5f, Paint::Solid(Color::Hex(0xFFFFFF, 0.6f)));
    return {std::move(c.bitmap), {}};
}

UiArt Close(float scale) {
    Canvas c(72, 72, scale);
    auto& p = c.painter;
    p.FillCircle({36, 38}, 30, Paint::Solid(Color::Hex(0x8E1F2A)));
    p.FillCircle({36, 35}, 30,
                 Paint::Linear({0, 5}, {0, 65}, Color::Hex(0xFF8A80), Color::Hex(0xE53945)));
    // The cross is centred on {36, 35}, the centre of the lit face, not on the darker disc 3 units
    // lower. Moving the face means moving both strokes.
    p.StrokeLine({24, 23}, {48, 47}, 8, Paint::Solid(Color::White()));
    p.StrokeLine({48, 23}, {24, 47}, 8, Paint::Solid(Color::White()));
    p.FillEllipse({27, 17}, 9, 4, Paint::Solid(Color::Hex(0xFFFFFF, 0.35f)));
    return {std::move(c.bitmap), {}};
}

UiArt VideoPlay(float scale) {
    Canvas c(64, 64, scale);
    auto& p = c.painter;
    p.FillRoundedRect({4, 12, 56, 42}, 10, Paint::Solid(Color::Hex(0x7A2E8E)));
    p.FillRoundedRect({4, 10, 56, 42}, 10,
                      Paint::Linear({0, 10}, {0, 52}, Color::Hex(0xD58BFF), Color::Hex(0x9B4DDB)));
    PlayTriangle(p, {34, 31}, 13, Color::White());
    p.FillEllipse({16, 16}, 7, 2.5f, Paint::Solid(Color::Hex(0xFFFFFF, 0.4f)));
    return {std::move(c.bitmap), {}};
}

// The home TV: a rounded set with two antennas and a play sign on its screen.
UiArt Tv(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    // The antennas go first because they meet at y = 30, below the set's top edge at 28, and the
    // body then covers the joint.
    p.StrokeLine({48, 30}, {30, 8}, 4, Paint::Solid(Color::Hex(0x5A3D7A)));
    p.StrokeLine({48, 30}, {66, 8}, 4, Paint::Solid(Color::Hex(0x5A3D7A)));
    p.FillCircle({30, 8}, 5, Paint::Solid(Color::Hex(0xFFB020)));
    p.FillCircle({66, 8}, 5, Paint::Solid(Color::Hex(0xFFB020)));
    p.FillRoundedRect({8, 30, 80, 58}, 14, Paint::Solid(Color::Hex(0x4A2E6E)));
    p.FillRoundedRect({8, 28, 80, 58}, 14,
                      Paint::Linear({0, 28}, {0, 86}, Color::Hex(0xB57BEA), Color::Hex(0x7E45C2)));
    // The screen ends at x = 68, leaving the strip to its right for the two knobs at x = 78.
    p.FillRoundedRect({16, 35, 52, 44}, 9,
                      Paint::Linear({0, 35}, {0, 79}, Color::Hex(0xD9F7FF), Color::Hex(0x8FD3F0)));
    PlayTriangle(p, {43, 57}, 12, Color::Hex(0xF0506E));
    p.FillCircle({78, 45}, 4, Paint::Solid(Color::Hex(0xFFE066)));
    p.FillCircle({78, 60}, 4, Paint::Solid(Color::Hex(0xFFE066)));
    p.FillEllipse({26, 40}, 7, 2.5f, Paint::Solid(Color::Hex(0xFFFFFF, 0.6f)));
    return {std::move(c.bitmap), {}};
}

// Auto-merge: two round creatures drawn together by a spark.
UiArt AutoMergeIcon(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    // The gradient ends are computed from at.y because gradients use canvas coordinates. The
    // lambda draws through the enclosing function's painter by reference and is not kept after the
    // function returns.
    const auto blob = [&p](Vec2 at, Color top, Color bottom) {
        p.FillCircle({at.x, at.y + 2}, 22, Paint::Solid(Color::Hex(0x1F4E8C, 0.6f)));
        p.FillCircle(at, 22, Paint::Linear({0, at.y - 22}, {0, at.y + 22}, top, bottom));
        p.FillCircle({at.x - 7, at.y - 4}, 4, Paint::Solid(Color::Hex(0x22303C)));
        p.FillCircle({at.x + 7, at.y - 4}, 4, Paint::Solid(Color::Hex(0x22303C)));
        p.FillEllipse({at.x - 8, at.y - 13}, 6, 2.5f, Paint::Solid(Color::Hex(0xFFFFFF, 0.55f)));
    };
    // With radius 22 and centres at x = 26 and 70, the two bodies meet exactly at x = 48, the
    // middle of the canvas, and the star sits right above that point.
    blob({26, 58}, Color::Hex(0x9FE3FF), Color::Hex(0x3A9BE0));
    blob({70, 58}, Color::Hex(0x9FE3FF), Color::Hex(0x3A9BE0));
    const auto spark = art::StarPoints({48, 24}, 18, 7);
    art::FillOutlined(p, spark,
                      Paint::Linear({0, 6}, {0, 42}, Color::Hex(0xFFF07A), Color::Hex(0xFFB020)),
                      Color::Hex(0xC07010), 2.5f);
    return {std::move(c.bitmap), {}};
}

// The idle hint's finger: a hand pointing up, its tip at the top centre.
UiArt Finger(float scale) {
    Canvas c(72, 96, scale);
    auto& p = c.painter;
    const Color skin = Color::Hex(0xFFE0C2);
    const Color rim = Color::Hex(0x8A5A3C);
    // This combined path is used only to cast one shadow. Separate shadows for finger and palm
    // would darken each other where the shapes overlap.
    engine::Path hand;
    hand.AddRoundedRect({26, 4, 18, 52}, 9);
    hand.AddRoundedRect({14, 40, 46, 48}, 16);
    p.DropShadow(hand, {2, 3}, 3, Color::Hex(0x203040, 0.35f));
    // All dark shapes are laid down before any skin-coloured one. The skin shapes then merge into
    // a single hand with an outline around it; drawing each part complete in turn would leave dark
    // lines across the joints.
    p.FillRoundedRect({24, 2, 22, 56}, 11, Paint::Solid(rim));
    p.FillRoundedRect({12, 38, 50, 52}, 18, Paint::Solid(rim));
    p.FillEllipse({12, 60}, 10, 14, Paint::Solid(rim));
    p.FillRoundedRect({27, 5, 16, 52}, 8, Paint::Solid(skin));
    p.FillRoundedRect({15, 41, 44, 46}, 15, Paint::Solid(skin));
    p.FillEllipse({13, 60}, 7, 11, Paint::Solid(skin));
    p.StrokeLine({38, 50}, {38, 58}, 2, Paint::Solid(Color::Hex(0xD9A782)));
    p.StrokeLine({48, 52}, {48, 60}, 2, Paint::Solid(Color::Hex(0xD9A782)));
    p.FillEllipse({32, 10}, 3, 2, Paint::Solid(Color::Hex(0xFFFFFF, 0.7f)));
    return {std::move(c.bitmap), {}};
}

UiArt Panel(float scale) {
    Canvas c(128, 128, scale);
    auto& p = c.painter;
    p.FillRoundedRect({2, 6, 124, 120}, 34, Paint::Solid(Color::Hex(0x5A3B1E, 0.3f)));
    p.FillRoundedRect({2, 2, 124, 120}, 34, Paint::Solid(Color::Hex(0xE9A65A)));
    p.FillRoundedRect({8, 8, 112, 108}, 28,
                      Paint::Linear({0, 8}, {0, 116}, Color::Hex(0xFFF9EC), Color::Hex(0xFFEFD2)));
    // The outer corners end 36 units from the edge (2 + 34), and so do the inner ones (8 + 28), so
    // both stay whole inside the 44-unit border. That leaves a 40-unit middle to stretch.
    return {std::move(c.bitmap), Border(44, scale)};
}

// The three colours are plain RGB numbers: the top and bottom of the face gradient, and the edge
// that shows below the face because its copy sits 8 units lower.
UiArt Button(float scale, std::uint32_t top, std::uint32_t bottom, std::uint32_t edge) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    p.FillRoundedRect({2, 10, 92, 84}, 30, Paint::Solid(Color::Hex(edge)));
    p.FillRoundedRect({2, 2, 92, 84}, 30,
                      Paint::Linear({0, 2}, {0, 86}, Color::Hex(top), Color::Hex(bottom)));
    // The gloss ends at y = 28, inside the 36-unit border, so making the button taller does not
    // thicken it; only its straight middle grows with the width.
    p.FillRoundedRect({14, 10, 68, 18}, 9, Paint::Solid(Color::Hex(0xFFFFFF, 0.3f)));
    return {std::move(c.bitmap), Border(36, scale)};
}

// Painted in fixed layers: meadow, clover, tufts and daisies, shore, pebbles, water, waves, lily
// pads, light. Clover may fall anywhere on the canvas because the shore and the water painted
// later cover whatever lies under the pond.
UiArt Background(float scale) {
    Canvas c(720, 1280, scale);
    auto& p = c.painter;
    p.FillRoundedRect({0, 0, 720, 1280}, 0,
                      Paint::Linear({0, 0}, {0, 1280}, Color::Hex(0xBFEAF0), Color::Hex(0x9ED9A8))
                          .Stop(0.45f, Color::Hex(0xB6E6C4)));
    // a gentle pattern of clover dots, fixed positions from a local hash
    unsigned h = 12345u;
    for (int i = 0; i < 70; ++i) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on each run
        // where unsigned has the same width. Each value depends on the one before it: an extra
        // step in the loop would move all the dots that follow.
        h = h * 1664525u + 1013904223u;
        const float x = static_cast<float>(h % 720u);
        h = h * 1664525u + 1013904223u;
        const float y = static_cast<float>(h % 1280u);
        const float r = 6.0f + static_cast<float>(i % 4) * 3.0f;
        const Color dot = (i % 3 == 0) ? Color::Hex(0xFFFFFF, 0.22f) : Color::Hex(0x6FBF7A, 0.18f);
        for (int k = 0; k < 3; ++k) {
            // Three leaves 120 degrees apart, the first pointing straight up. Neighbouring centres
            // are about 1.04 r apart and each leaf has radius 0.55 r, so they just overlap.
            const float a = static_cast<float>(k) * 2.0f * kPi / 3.0f - kPi / 2.0f;
            p.FillCircle({x + std::cos(a) * r * 0.6f, y + std::sin(a) * r * 0.6f}, r * 0.55f,
                         Paint::Solid(dot));
        }
    }
    // grass tufts and daisies on the meadow above and below the pond
    unsigned g = 777u;
    for (int i = 0; i < 34; ++i) {
        g = g * 1664525u + 1013904223u;
        const float x = 20.0f + static_cast<float>(g % 680u);
        g = g * 1664525u + 1013904223u;
        // Two of every three plants go below the pond, at y 1010 to 1259, the rest above it, at y
        // 110 to 259. The shore's shadow ends at 990 and a blade rises at most 18 units, to 992,
        // so the lower plants stay clear of it.
        const bool below = i % 3 != 0;
        const float y =
            below ? 1010.0f + static_cast<float>(g % 250u) : 110.0f + static_cast<float>(g % 150u);
        if (i % 4 == 0) {
            for (int k = 0; k < 5; ++k) {
                const float a = static_cast<float>(k) * 2.0f * kPi / 5.0f;
                p.FillCircle({x + std::cos(a) * 6, y + std::sin(a) * 6}, 5,
                             Paint::Solid(Color::Hex(0xFFFFFF, 0.9f)));
            }
            p.FillCircle({x, y}, 4, Paint::Solid(Color::Hex(0xFFD54A)));
        } else {
            for (int k = -1; k <= 1; ++k) {
                const float fk = static_cast<float>(k);
                // The three blades start 5 units apart and spread to 9 at their tips. The middle
                // one rises 18 units, the outer two 13.
                const std::vector<Vec2> blade = {{x + fk * 5, y},
                                                 {x + fk * 9, y - 18 + std::fabs(fk) * 5}};
                p.StrokePolyline(blade, 4, Paint::Solid(Color::Hex(0x5FAE62, 0.6f)));
            }
        }
    }
    // the pond the board floats on: a sandy shore, then the water
    p.FillRoundedRect({14, 268, 692, 722}, 100, Paint::Solid(Color::Hex(0x6BAA6E, 0.35f)));
    p.FillRoundedRect(
        {16, 264, 688, 714}, 98,
        Paint::Linear({0, 264}, {0, 978}, Color::Hex(0xF6E7C1), Color::Hex(0xE8D3A0)));
    for (int i = 0; i < 40; ++i) {
        // pebbles along the shore
        const float t = static_cast<float>(i) / 40.0f * 2.0f * kPi;
        // The ellipse reaches x 8 to 712 and y 255 to 987, wider than the sand, so the check below
        // drops the points near its four extremes. For i = 0 the point is {712, 621} and is
        // skipped.
        const float x = 360.0f + std::cos(t) * 352.0f;
        const float y = 621.0f + std::sin(t) * 366.0f;
        if (x < 24 || x > 696 || y < 270 || y > 972) {
            continue;
        }
        p.FillEllipse({x, y}, 6.0f + static_cast<float>(i % 3) * 2.0f, 4.5f,
                      Paint::Solid(Color::Hex(0xCDB78A, 0.7f)));
    }
    // Painted after the pebbles, so the water hides whatever part of them lies inside its
    // rectangle.
    p.FillRoundedRect(
        {30, 280, 660, 690}, 84,
        Paint::Linear({0, 280}, {0, 970}, Color::Hex(0x8FD6E8), Color::Hex(0x5DB4D2)));
    for (int i = 0; i < 9; ++i) {
        const float y = 330.0f + static_cast<float>(i) * 72.0f;
        // The remainder scatters the waves without a random source: the offsets begin 0, 173, 346,
        // 59. They stay below 460, so with a half width of 34 each wave keeps within the water,
        // which spans x 30 to 690.
        const float x = 90.0f + static_cast<float>((i * 173) % 460);
        const auto wave = art::ArcPoints({x, y}, 34, 8, 200, 340, 10);
        p.StrokePolyline(wave, 4, Paint::Solid(Color::Hex(0xFFFFFF, 0.25f)));
    }
    // lily pads and blossoms along the shore
    const std::array<Vec2, 6> pads = {
        {{58, 300}, {668, 330}, {40, 940}, {690, 920}, {360, 262}, {372, 990}}};
    for (std::size_t i = 0; i < pads.size(); ++i) {
        const Vec2 c0 = pads[i];
        const float r = 34.0f + static_cast<float>(i % 3) * 6.0f;
        // Each pad starts 50 degrees further round than the one before. The arc covers 320
        // degrees, so the 40-degree notch points another way on each pad.
        const float start = 20.0f + static_cast<float>(i) * 50.0f;
        engine::Path rim;
        // The rim is the same arc, 3 units larger and 3 lower, with the same start angle so that
        // its notch lines up with the pad's.
        rim.AddArc({c0.x, c0.y + 3}, 0, r + 3, start, 320.0f);
        p.Fill(rim, Paint::Solid(Color::Hex(0x2F7A45, 0.6f)));
        engine::Path pad;
        pad.AddArc(c0, 0, r, start, 320.0f);
        p.Fill(pad, Paint::Linear({c0.x, c0.y - r}, {c0.x, c0.y + r}, Color::Hex(0x9BDC84),
                                  Color::Hex(0x55A85C)));
        for (int k = 1; k < 6; ++k) {
            // The five veins split the 320-degree arc into six equal parts of about 53 degrees, so
            // none falls into the notch. For the first pad they start at 73.3 degrees. The angle
            // is turned into radians for std::cos and std::sin.
            const float a = (start + 320.0f * static_cast<float>(k) / 6.0f) * kPi / 180.0f;
            p.StrokeLine(c0, {c0.x + std::cos(a) * r * 0.8f, c0.y + std::sin(a) * r * 0.8f}, 2,
                         Paint::Solid(Color::Hex(0x3F8E4C, 0.45f)));
        }
        // Every second pad, three of the six, carries a blossom, set 6 units above the pad's
        // centre.
        if (i % 2 == 0) {
            for (int k = 0; k < 6; ++k) {
                const float a = static_cast<float>(k) * kPi / 3.0f;
                p.FillCircle({c0.x + std::cos(a) * 9, c0.y - 6 + std::sin(a) * 9}, 8,
                             Paint::Solid(Color::Hex(0xFFC2DA)));
            }
            p.FillCircle({c0.x, c0.y - 6}, 6, Paint::Solid(Color::Hex(0xFFE066)));
        }
    }
    // a soft light at the top for the HUD
    p.FillRoundedRect(
        {0, 0, 720, 200}, 0,
        Paint::Linear({0, 0}, {0, 200}, Color::Hex(0xFFFFFF, 0.35f), Color::Hex(0xFFFFFF, 0.0f)));
    return {std::move(c.bitmap), {}};
}

// The daily tasks' icons, on a 96-unit square: each shows what its task counts.

// A round creature of the board, seen from the front.
void Blob(Painter& p, Vec2 at, float r, Color top, Color bottom) {
    p.FillCircle({at.x, at.y + r * 0.1f}, r, Paint::Solid(Shade(bottom, -0.45f)));
    p.FillCircle(at, r, Paint::Linear({0, at.y - r}, {0, at.y + r}, top, bottom));
    p.FillCircle({at.x - r * 0.32f, at.y - r * 0.15f}, r * 0.17f,
                 Paint::Solid(Color::Hex(0x22303C)));
    p.FillCircle({at.x + r * 0.32f, at.y - r * 0.15f}, r * 0.17f,
                 Paint::Solid(Color::Hex(0x22303C)));
    p.FillEllipse({at.x - r * 0.35f, at.y - r * 0.6f}, r * 0.28f, r * 0.12f,
                  Paint::Solid(Color::Hex(0xFFFFFF, 0.55f)));
}

// A thick arrow pointing up, its tip at `tip`.
void UpArrow(Painter& p, Vec2 tip, float s, Color fill, Color rim) {
    const std::vector<Vec2> arrow = {{tip.x, tip.y},
                                     {tip.x + s * 0.5f, tip.y + s * 0.5f},
                                     {tip.x + s * 0.2f, tip.y + s * 0.5f},
                                     {tip.x + s * 0.2f, tip.y + s},
                                     {tip.x - s * 0.2f, tip.y + s},
                                     {tip.x - s * 0.2f, tip.y + s * 0.5f},
                                     {tip.x - s * 0.5f, tip.y + s * 0.5f}};
    art::FillOutlined(p, arrow, Paint::Solid(fill), rim, s * 0.07f);
}

// A box with a bow whose wood and ribbon take the given hues.
void TaskBox(Painter& p, Vec2 c, float s, float woodHue, float ribbonHue) {
    const Color wood = Hsv(woodHue, 0.5f, 0.92f);
    p.FillRoundedRect({c.x - s * 0.5f, c.y - s * 0.3f, s, s * 0.75f}, s * 0.08f,
                      Paint::Solid(Hsv(woodHue, 0.7f, 0.38f)));
    p.FillRoundedRect({c.x - s * 0.45f, c.y - s * 0.12f, s * 0.9f, s * 0.52f}, s * 0.06f,
                      Paint::Linear({0, c.y}, {0, c.y + s * 0.4f}, wood, Shade(wood, -0.2f)));
    p.FillRoundedRect({c.x - s * 0.47f, c.y - s * 0.28f, s * 0.94f, s * 0.14f}, s * 0.05f,
                      Paint::Solid(Shade(wood, 0.15f)));
    p.FillRoundedRect({c.x - s * 0.07f, c.y - s * 0.3f, s * 0.14f, s * 0.72f}, 0,
                      Paint::Solid(Hsv(ribbonHue, 0.7f, 0.9f)));
}

UiArt TaskVideo(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    p.FillRoundedRect({8, 22, 80, 58}, 14, Paint::Solid(Color::Hex(0x7A2E8E)));
    p.FillRoundedRect({8, 18, 80, 58}, 14,
                      Paint::Linear({0, 18}, {0, 76}, Color::Hex(0xD58BFF), Color::Hex(0x9B4DDB)));
    PlayTriangle(p, {50, 47}, 19, Color::White());
    p.FillEllipse({26, 26}, 10, 3.5f, Paint::Solid(Color::Hex(0xFFFFFF, 0.4f)));
    return {std::move(c.bitmap), {}};
}

UiArt TaskBuy(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    Blob(p, {40, 56}, 28, Color::Hex(0x9FE3FF), Color::Hex(0x3A9BE0));
    // The coin comes after the creature because it overlaps its upper right side.
    CoinAt(p, {70, 28}, 18);
    return {std::move(c.bitmap), {}};
}

UiArt TaskMerge(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    Blob(p, {26, 60}, 20, Color::Hex(0xB8F5A0), Color::Hex(0x4CB84A));
    Blob(p, {70, 60}, 20, Color::Hex(0xB8F5A0), Color::Hex(0x4CB84A));
    // A plus between them and the bigger one it makes above.
    p.StrokeLine({48, 52}, {48, 72}, 6, Paint::Solid(Color::Hex(0xF58A2A)));
    p.StrokeLine({38, 62}, {58, 62}, 6, Paint::Solid(Color::Hex(0xF58A2A)));
    Blob(p, {48, 24}, 18, Color::Hex(0xFFE08A), Color::Hex(0xF5A623));
    return {std::move(c.bitmap), {}};
}

UiArt TaskBoxIcon(float scale) {
    Canvas c(96, 96, scale);
    TaskBox(c.painter, {48, 48}, 76, 32, 355);
    return {std::move(c.bitmap), {}};
}

UiArt TaskMystery(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    // TaskMysteryUp uses the same two hues, 275 for the box and 50 for the ribbon, so both icons
    // show the same kind of box; keep them equal.
    TaskBox(p, {48, 52}, 72, 275, 50);
    art::Sparkle(p, {74, 18}, 12, Color::Hex(0xFFE066));
    art::Sparkle(p, {20, 22}, 8, Color::Hex(0xFFFFFF));
    return {std::move(c.bitmap), {}};
}

UiArt TaskDaily(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    p.FillRoundedRect({12, 16, 72, 70}, 10, Paint::Solid(Color::Hex(0x9AA7B8)));
    p.FillRoundedRect({12, 14, 72, 68}, 10, Paint::Solid(Color::Hex(0xFFFFFF)));
    p.FillRoundedRect({12, 14, 72, 20}, 10, Paint::Solid(Color::Hex(0xE53945)));
    // A strip without rounding over the lower part of the red header squares off its bottom
    // corners, while the corners at the top keep following the page.
    p.FillRoundedRect({12, 26, 72, 8}, 0, Paint::Solid(Color::Hex(0xE53945)));
    p.FillRoundedRect({28, 8, 8, 16}, 4, Paint::Solid(Color::Hex(0x4A5E78)));
    p.FillRoundedRect({60, 8, 8, 16}, 4, Paint::Solid(Color::Hex(0x4A5E78)));
    const std::vector<Vec2> check = {{30, 58}, {43, 70}, {66, 44}};
    p.StrokePolyline(check, 9, Paint::Solid(Color::Hex(0x3FB24A)), false);
    return {std::move(c.bitmap), {}};
}

UiArt TaskMysteryUp(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    TaskBox(p, {40, 58}, 62, 275, 50);
    UpArrow(p, {72, 8}, 40, Color::Hex(0x8EE36A), Color::Hex(0x2A7A33));
    return {std::move(c.bitmap), {}};
}

UiArt TaskShop(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    const std::vector<Vec2> handle = art::ArcPoints({48, 34}, 16, 18, 180, 360);
    // The handle ends at y = 34, below the top edge of the bag's face at 32, so drawing the bag
    // afterwards hides both ends.
    p.StrokePolyline(handle, 6, Paint::Solid(Color::Hex(0x8E1F2A)), false);
    p.FillRoundedRect({16, 34, 64, 54}, 10, Paint::Solid(Color::Hex(0x8E1F2A)));
    p.FillRoundedRect({16, 32, 64, 54}, 10,
                      Paint::Linear({0, 32}, {0, 86}, Color::Hex(0xFF8A80), Color::Hex(0xE53945)));
    p.FillPolygon(art::StarPoints({48, 58}, 14, 6), Paint::Solid(Color::Hex(0xFFE066)));
    return {std::move(c.bitmap), {}};
}

// The task button's picture: a clipboard of ticked lines.
UiArt TaskList(float scale) {
    Canvas c(96, 96, scale);
    auto& p = c.painter;
    p.FillRoundedRect({16, 12, 64, 78}, 10, Paint::Solid(Color::Hex(0x8A5A3C)));
    p.FillRoundedRect({22, 20, 52, 64}, 6, Paint::Solid(Color::Hex(0xFFF8E8)));
    p.FillRoundedRect({34, 6, 28, 14}, 6, Paint::Solid(Color::Hex(0x4A5E78)));
    for (int i = 0; i < 3; ++i) {
        // Lines at y = 36, 52 and 68, all within the sheet, which spans y 20 to 84. A fourth would
        // fall on its lower edge.
        const float y = 36.0f + 16.0f * static_cast<float>(i);
        const std::vector<Vec2> tick = {{28, y}, {32, y + 4}, {39, y - 4}};
        p.StrokePolyline(tick, 3.5f, Paint::Solid(Color::Hex(0x3FB24A)), false);
        p.StrokeLine({44, y}, {66, y}, 4, Paint::Solid(Color::Hex(0xB8A48C)));
    }
    return {std::move(c.bitmap), {}};
}

struct Entry {
    // A view, not a copy: the text must outlive the table, which the string literals in Entries
    // do.
    std::string_view name;
    // Called with the scale alone. Trash, Cash and Button take more parameters and therefore enter
    // the table through lambdas; that holds for Cash even with its default values, because
    // std::function does not see default arguments.
    std::function<UiArt(float)> draw;
};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid. To add a picture, write its function and list it here; DrawUi and UiNames both read
// this table.
const std::vector<Entry>& Entries() {
    // Names should be unique, because DrawUi takes the first match and a later duplicate could not
    // be reached.
    static const std::vector<Entry> entries = {
        {"slot", Slot},
        {"slot_ad", SlotAd},
        {"ic_grid_ad_unlock_tips", AdSlotHint},
        {"merge_highlight", MergeHighlight},
        {"level_badge", LevelBadge},
        {"trash_closed", [](float s) { return Trash(s, false); }},
        {"trash_open", [](float s) { return Trash(s, true); }},
        {"box_button", BoxButton},
        {"box_button_fill", BoxButtonFill},
        {"coin_burst", CoinBurst},
        {"main_background", Background},
        {"coin", Coin},
        {"cash", [](float s) { return Cash(s); }},
        // One note per country of the country table's cash icon names.
        {"cash_us", [](float s) { return Cash(s, 140, Color::Hex(0x3C5AA6)); }},
        {"cash_gb", [](float s) { return Cash(s, 290, Color::Hex(0xC8102E)); }},
        {"cash_de", [](float s) { return Cash(s, 210, Color::Hex(0xFFCE00)); }},
        {"cash_es", [](float s) { return Cash(s, 25, Color::Hex(0xC60B1E)); }},
        {"cash_mx", [](float s) { return Cash(s, 165, Color::Hex(0xCE1126)); }},
        {"cash_fr", [](float s) { return Cash(s, 235, Color::Hex(0xFFFFFF)); }},
        {"cash_id", [](float s) { return Cash(s, 0, Color::Hex(0xFFFFFF)); }},
        {"cash_jp", [](float s) { return Cash(s, 40, Color::Hex(0xBC002D)); }},
        {"cash_kr", [](float s) { return Cash(s, 190, Color::Hex(0x003478)); }},
        {"cash_br", [](float s) { return Cash(s, 100, Color::Hex(0x002776)); }},
        {"cash_ru", [](float s) { return Cash(s, 330, Color::Hex(0x0039A6)); }},
        {"cash_th", [](float s) { return Cash(s, 260, Color::Hex(0xA51931)); }},
        {"cash_vn", [](float s) { return Cash(s, 12, Color::Hex(0xFFCD00)); }},
        {"exp_bar_back", ExpBarBack},
        {"exp_bar_fill", ExpBarFill},
        {"settings", Gear},
        {"star", StarIcon},
        {"close", Close},
        {"video_play", VideoPlay},
        {"panel", Panel},
        {"button_green", [](float s) { return Button(s, 0x8EE36A, 0x3FB24A, 0x2A7A33); }},
        {"button_blue", [](float s) { return Button(s, 0x7CC8FF, 0x3A86E8, 0x2459A8); }},
        {"button_orange", [](float s) { return Button(s, 0xFFC86A, 0xF58A2A, 0xB45A16); }},
        {"button_grey", [](float s) { return Button(s, 0xD8DEE6, 0xA3ADBA, 0x6E7886); }},
        {"tv", Tv},
        {"auto_merge", AutoMergeIcon},
        {"finger", Finger},
        {"task_video", TaskVideo},
        {"task_buy", TaskBuy},
        {"task_merge", TaskMerge},
        {"task_box", TaskBoxIcon},
        {"task_mystery", TaskMystery},
        {"task_daily", TaskDaily},
        {"task_mystery_up", TaskMysteryUp},
        {"task_shop", TaskShop},
        {"task_list", TaskList},
    };
    return entries;
}

}  // namespace

// Searches the table from the start and draws the picture anew on each call; nothing is cached
// here, so a caller that needs a picture often should keep the result.
UiArt DrawUi(std::string_view name, float scale) {
    // Done before the lookup, so every drawing function receives the adjusted scale and not the
    // caller's raw value.
    scale = art::SaneScale(scale);
    for (const auto& e : Entries()) {
        if (e.name == name) {
            return e.draw(scale);
        }
    }
    // An unknown name gives a default-built UiArt instead of an error, and callers have to allow
    // for that.
    return {};
}

// Lists the names DrawUi accepts, in table order. The list is built once, and its views point at
// the string literals in Entries, so they stay valid after the call.
const std::vector<std::string_view>& UiNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& e : Entries()) {
            out.push_back(e.name);
        }
        return out;
    }();
    return names;
}

}  // namespace wumble
