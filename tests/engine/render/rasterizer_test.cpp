/*
 * Draws small scenes with the software renderer into tiny bitmaps and compares chosen pixels, or
 * whole bitmaps, with values worked out by hand. Scenes go in either as single images through Draw
 * or as a DrawList through Render, RenderRegion and RenderFrame, which add scale, clipping and
 * background. The parameterised suites cover quad placement, partial fills and images that hide
 * what lies below them; the hiding suite takes its expected pixels from a second rendering, one
 * command at a time. Deferred bitmaps with counting loaders show when a picture is really read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/software_renderer.hpp"

namespace engine {
namespace {

constexpr Pixel kBlack{0, 0, 0, 255};

// The channels are promoted to int before the subtraction, so a negative difference does not wrap.
// Alpha is not compared.
bool IsColor(Pixel p, std::uint8_t r, std::uint8_t g, std::uint8_t b, int tolerance = 1) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

// Test names from the case's text.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // GoogleTest accepts only letters, digits and underscores in parameter names, and they must be
    // unique within a suite. "off the top-left edge" becomes "off_the_top_left_edge", so two case
    // names that differ only in punctuation would collide.
    std::string n = param.param.name;
    for (char& ch : n) {
        // The cast matters because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return n;
}

// No sprite is set, so the tint alone gives the colour.
DrawImage Quad(Rect rect, Color tint) {
    DrawImage img;
    img.rect = rect;
    img.tint = tint;
    return img;
}

// Pixels covered (fully red) and untouched (black) after drawing one red quad.
struct QuadCase {
    const char* name;
    Rect rect;
    float scale;
    int x0, y0, x1, y1;  // expected covered pixel box (exclusive end), already clipped
};

class TintedQuad : public ::testing::TestWithParam<QuadCase> {};

TEST_P(TintedQuad, CoversExactlyItsPixels) {
    const QuadCase& c = GetParam();
    Bitmap target(16, 16, kBlack);
    SoftwareRenderer renderer;
    DrawList list;
    list.Add(Quad(c.rect, Color::Hex(0xFF0000)));
    // No background colour is passed, so pixels outside the quad must keep the black the target
    // was created with.
    renderer.Render(list, target, c.scale, std::nullopt);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            const Pixel p = target.at(x, y);
            if (inside) {
                // Exact equality, with no tolerance: whole-pixel edges must give full coverage
                // inside and none outside.
                EXPECT_EQ(p, (Pixel{255, 0, 0, 255})) << c.name << " at " << x << "," << y;
            } else {
                EXPECT_EQ(p, kBlack) << c.name << " at " << x << "," << y;
            }
        }
    }
}

// Rects are x, y, width and height, while the expected box holds edges after scaling and cutting
// to 16 x 16. Scaled by two, {1, 2, 3, 2} spans x 1..4 and y 2..4, which becomes 2..8 and 4..8.
// Off the bottom-right edge, 12 + 10 = 22 is cut to 16. The empty case has a box that contains no
// pixel, so the whole target must stay black.
INSTANTIATE_TEST_SUITE_P(
    Rasterizer, TintedQuad,
    ::testing::Values(QuadCase{"inside", {3, 4, 5, 6}, 1.0f, 3, 4, 8, 10},
                      QuadCase{"off the top-left edge", {-2, -3, 5, 6}, 1.0f, 0, 0, 3, 3},
                      QuadCase{"off the bottom-right edge", {12, 13, 10, 10}, 1.0f, 12, 13, 16, 16},
                      QuadCase{"scaled by two", {1, 2, 3, 2}, 2.0f, 2, 4, 8, 8},
                      QuadCase{"single pixel", {7, 7, 1, 1}, 1.0f, 7, 7, 8, 8},
                      QuadCase{"empty", {5, 5, 0, 4}, 1.0f, 0, 0, 0, 0}),
    CaseName<QuadCase>);

TEST(Rasterizer, HalfPixelEdgesBlendHalfCoverage) {
    Bitmap target(8, 8, kBlack);
    SoftwareRenderer renderer;
    // The quad runs from x 2.5 to 5.5 and its top and bottom lie on whole pixels, so only the side
    // columns are partly covered. Half of 255 is 127.5, hence the small tolerance around 128.
    renderer.Draw(Quad({2.5f, 2, 3, 2}, Color::White()), target);
    // Column 2 is half covered, columns 3 and 4 fully, column 5 half.
    EXPECT_NEAR(target.at(2, 2).r, 128, 2);
    EXPECT_EQ(target.at(3, 2).r, 255);
    EXPECT_EQ(target.at(4, 2).r, 255);
    EXPECT_NEAR(target.at(5, 2).r, 128, 2);
    EXPECT_EQ(target.at(6, 2).r, 0);
}

TEST(Rasterizer, AlphaTintBlendsOverTheBackground) {
    Bitmap target(4, 4, Bitmap::Premultiply(Color::Hex(0x0000FF)));
    SoftwareRenderer renderer;
    // Alpha 0.5 becomes 128 of 255. Red contributes 128, and the blue below keeps 255 * (1 - 128 /
    // 255) = 127. The alphas add up to 128 + 127 = 255, so an opaque background stays opaque.
    renderer.Draw(Quad({0, 0, 4, 4}, Color::Hex(0xFF0000, 0.5f)), target);
    const Pixel p = target.at(1, 1);
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_EQ(p.g, 0);
    EXPECT_NEAR(p.b, 127, 1);
    EXPECT_EQ(p.a, 255);
}

// Which quadrants of a 40 x 40 filled image show, sampled at the quadrant centres.
struct FillCase {
    const char* name;
    FillMethod method;
    FillOrigin origin;
    bool clockwise;
    float amount;
    // Listed clockwise from the top left, in the same order as the probes in the test.
    bool topLeft, topRight, bottomRight, bottomLeft;
};

class FilledImage : public ::testing::TestWithParam<FillCase> {};

TEST_P(FilledImage, ShowsTheExpectedQuadrants) {
    const FillCase& c = GetParam();
    Bitmap target(40, 40, kBlack);
    DrawImage img = Quad({0, 0, 40, 40}, Color::White());
    img.fill = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    // Both checks are exact, so a partly covered probe fails whichever way it was expected. The
    // probes lie 10 pixels from the centre lines, where the fill edges of these cases fall, so
    // edge smoothing does not reach them.
    const auto shown = [&](int x, int y) { return target.at(x, y).r == 255; };
    const auto hidden = [&](int x, int y) { return target.at(x, y).r == 0; };
    const struct {
        int x, y;
        bool expected;
        const char* where;
    } probes[] = {{10, 10, c.topLeft, "top-left"},
                  {30, 10, c.topRight, "top-right"},
                  {30, 30, c.bottomRight, "bottom-right"},
                  {10, 30, c.bottomLeft, "bottom-left"}};
    for (const auto& p : probes) {
        if (p.expected) {
            EXPECT_TRUE(shown(p.x, p.y)) << c.name << ": " << p.where << " should show";
        } else {
            EXPECT_TRUE(hidden(p.x, p.y)) << c.name << ": " << p.where << " should be hidden";
        }
    }
}

// A radial fill starts at the middle of the named side and sweeps around the centre. Clockwise
// from the top, a quarter goes from twelve to three o'clock and shows the top right; from the
// bottom it goes from six to nine and shows the bottom left. Three quarters from the left pass top
// left, top right and bottom right, leaving the bottom left hidden. Horizontal and vertical fills
// grow in a straight line from the origin side.
INSTANTIATE_TEST_SUITE_P(
    Rasterizer, FilledImage,
    ::testing::Values(FillCase{"radial quarter from top clockwise", FillMethod::Radial360,
                               FillOrigin::Top, true, 0.25f, false, true, false, false},
                      FillCase{"radial quarter from top anticlockwise", FillMethod::Radial360,
                               FillOrigin::Top, false, 0.25f, true, false, false, false},
                      FillCase{"radial quarter from bottom clockwise", FillMethod::Radial360,
                               FillOrigin::Bottom, true, 0.25f, false, false, false, true},
                      FillCase{"radial half from right clockwise", FillMethod::Radial360,
                               FillOrigin::Right, true, 0.5f, false, false, true, true},
                      FillCase{"radial three quarters from left", FillMethod::Radial360,
                               FillOrigin::Left, true, 0.75f, true, true, true, false},
                      FillCase{"radial full", FillMethod::Radial360, FillOrigin::Top, true, 1.0f,
                               true, true, true, true},
                      FillCase{"radial empty", FillMethod::Radial360, FillOrigin::Top, true, 0.0f,
                               false, false, false, false},
                      FillCase{"horizontal half from left", FillMethod::Horizontal,
                               FillOrigin::Left, true, 0.5f, true, false, false, true},
                      FillCase{"horizontal half from right", FillMethod::Horizontal,
                               FillOrigin::Right, true, 0.5f, false, true, true, false},
                      FillCase{"vertical half from bottom", FillMethod::Vertical,
                               FillOrigin::Bottom, true, 0.5f, false, false, true, true},
                      FillCase{"vertical half from top", FillMethod::Vertical, FillOrigin::Top,
                               true, 0.5f, true, true, false, false}),
    CaseName<FillCase>);

TEST(Rasterizer, HorizontalFillEdgeLandsOnTheFraction) {
    Bitmap target(40, 4, kBlack);
    DrawImage img = Quad({0, 0, 40, 4}, Color::White());
    img.fill = FillMethod::Horizontal;
    // Half of 40 pixels puts the edge at x = 20, so column 19 is the last one drawn. The origin is
    // left at its default, and the fill must then start at the left.
    img.fillAmount = 0.5f;
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    EXPECT_EQ(target.at(19, 1).r, 255);
    EXPECT_EQ(target.at(20, 1).r, 0);
}

// A 2 x 2 sprite with a distinct colour per quadrant.
std::shared_ptr<Bitmap> Quadrants() {
    auto bm = std::make_shared<Bitmap>(2, 2);
    bm->at(0, 0) = {255, 0, 0, 255};    // top-left red
    bm->at(1, 0) = {0, 255, 0, 255};    // top-right green
    bm->at(1, 1) = {0, 0, 255, 255};    // bottom-right blue
    bm->at(0, 1) = {255, 255, 0, 255};  // bottom-left yellow
    return bm;
}

TEST(Rasterizer, RotationByNinetyDegreesTurnsCornersClockwise) {
    Bitmap target(40, 40, kBlack);
    DrawImage img;
    // Each texel is stretched to 20 pixels, with texel centres at 10 and 30, and colours blend
    // between those. The probes at 6 and 33 lie outside that range, where clamped filtering gives
    // one pure colour.
    img.sprite = Sprite::Whole(Quadrants());
    img.rect = {0, 0, 40, 40};
    img.rotation = 90.0f;
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    // Clockwise by 90 degrees: top-left goes to top-right, top-right to bottom-right, ...
    EXPECT_TRUE(IsColor(target.at(33, 6), 255, 0, 0));   // red now top-right
    EXPECT_TRUE(IsColor(target.at(33, 33), 0, 255, 0));  // green now bottom-right
    EXPECT_TRUE(IsColor(target.at(6, 33), 0, 0, 255));   // blue now bottom-left
    EXPECT_TRUE(IsColor(target.at(6, 6), 255, 255, 0));  // yellow now top-left
}

TEST(Rasterizer, ScaleAboutThePivotShrinksTowardsIt) {
    Bitmap target(40, 40, kBlack);
    DrawImage img = Quad({0, 0, 40, 40}, Color::White());
    img.scale = {0.5f, 0.5f};
    // The pivot is a fraction of the rect, here its top-left corner. That corner stays put while
    // the size halves to 20, so the quad covers 0..20 on both axes.
    img.pivot = {0.0f, 0.0f};
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    EXPECT_EQ(target.at(19, 19).r, 255);
    EXPECT_EQ(target.at(20, 5).r, 0);
    EXPECT_EQ(target.at(5, 20).r, 0);
}

TEST(Rasterizer, TintMultipliesTheSpriteAndGreyDesaturates) {
    // With a single texel each sample reads the same colour, so filtering cannot affect the result
    // and only tint and grey are measured. For the tint 0x80, 255 becomes 128 and 128 * 128 / 255
    // gives 64.
    auto bm = std::make_shared<Bitmap>(1, 1, Pixel{255, 128, 0, 255});
    struct Case {
        Color tint;
        bool grey;
        std::uint8_t r, g, b;
    } cases[] = {
        {Color::White(), false, 255, 128, 0},
        {Color::Hex(0x808080), false, 128, 64, 0},
        {Color::Hex(0x00FFFF), false, 0, 128, 0},
        // Luminance of (255, 128, 0): 0.299 * 255 + 0.587 * 128 = 151.4.
        {Color::White(), true, 151, 151, 151},
        // Grey applies after the tint: (0, 128, 0) → 0.587 * 128 = 75.1.
        {Color::Hex(0x00FFFF), true, 75, 75, 75},
    };
    // One renderer serves all the cases, so anything it keeps for the shared bitmap must not carry
    // the tint or grey of an earlier draw.
    SoftwareRenderer renderer;
    for (const Case& c : cases) {
        Bitmap target(8, 8, kBlack);
        DrawImage img;
        img.sprite = Sprite::Whole(bm);
        img.rect = {0, 0, 8, 8};
        img.tint = c.tint;
        img.grey = c.grey;
        renderer.Draw(img, target);
        // The failure message casts the channels to int because a stream would print eight-bit
        // values as characters.
        EXPECT_TRUE(IsColor(target.at(4, 4), c.r, c.g, c.b))
            << int(target.at(4, 4).r) << "," << int(target.at(4, 4).g) << ","
            << int(target.at(4, 4).b) << " expected " << int(c.r) << "," << int(c.g) << ","
            << int(c.b);
    }
}

TEST(Rasterizer, GreyPlainQuadIsGrey) {
    Bitmap target(4, 4, kBlack);
    DrawImage img = Quad({0, 0, 4, 4}, Color::Hex(0xFF0000));
    // Grey has to work without a sprite too: pure red has luminance 0.299 * 255 = 76.2.
    img.grey = true;
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    EXPECT_TRUE(IsColor(target.at(1, 1), 76, 76, 76));
}

TEST(Rasterizer, ClipRectsNestAndPop) {
    Bitmap target(20, 20, kBlack);
    DrawList list;
    list.PushClipRect({2, 2, 10, 10});
    list.PushClipRect({6, 0, 20, 8});  // intersection: x 6..12, y 2..8
    list.Add(Quad({0, 0, 20, 20}, Color::Hex(0xFF0000)));
    // Popping must bring back the outer clip, not remove clipping altogether: the green quad is
    // wider and taller than what shows of it.
    list.PopClipRect();
    list.Add(Quad({0, 10, 20, 10}, Color::Hex(0x00FF00)));  // x 2..12, y 10..12
    list.PopClipRect();
    list.PopClipRect();  // unmatched: ignored
    // This corner lies outside both clips, so the blue shows only if the pops left no clip behind.
    list.Add(Quad({18, 18, 2, 2}, Color::Hex(0x0000FF)));
    SoftwareRenderer renderer;
    renderer.Render(list, target, 1.0f, Color::Black());
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            Pixel expected = kBlack;
            if (x >= 6 && x < 12 && y >= 2 && y < 8) {
                expected = {255, 0, 0, 255};
            } else if (x >= 2 && x < 12 && y >= 10 && y < 12) {
                expected = {0, 255, 0, 255};
            } else if (x >= 18 && y >= 18) {
                expected = {0, 0, 255, 255};
            }
            EXPECT_EQ(target.at(x, y), expected) << x << "," << y;
        }
    }
}

// An image hiding a region: the commands below it are not drawn and their pictures not read,
// yet every pixel of the region is what drawing each command in turn gives.
struct HidingCase {
    const char* name;
    // Drawn between the commands below and a translucent quad on top.
    DrawImage cover;
    PixelRect region;
    bool clipped;  // the cover drawn inside a clip of the left half
    // Whether the renderer is expected to skip the commands below. The pixels must be right either
    // way.
    bool hides;
};

// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// HidingCase. Without it, a failure would print the struct as raw bytes.
void PrintTo(const HidingCase& c, std::ostream* out) {
    *out << c.name;
}

Sprite Solid(int w, int h, Pixel fill) {
    return Sprite::Whole(std::make_shared<Bitmap>(w, h, fill));
}

DrawImage Picture(Sprite sprite, Rect rect) {
    DrawImage img;
    img.sprite = std::move(sprite);
    img.rect = rect;
    // The tint is opaque, so it does not stop a picture from hiding what is below, but it is not
    // white, so the sprite's colours are really multiplied.
    img.tint = Color::Hex(0xC0E0FF);
    return img;
}

// The default region is the whole 40 x 30 target, and the default cover is not clipped.
HidingCase Hiding(const char* name, DrawImage cover, bool hides, PixelRect region = {0, 0, 40, 30},
                  bool clipped = false) {
    return {name, std::move(cover), region, clipped, hides};
}

std::vector<HidingCase> HidingCases() {
    constexpr Pixel kOpaque{200, 120, 40, 255};
    const Rect frame{0, 0, 40, 30};
    std::vector<HidingCase> cases;
    cases.push_back(
        Hiding("opaque picture over the frame", Picture(Solid(6, 5, kOpaque), frame), true));
    cases.push_back(Hiding("plain quad over the frame", Quad(frame, Color::Hex(0x336699)), true));
    // The rect spans x -5..47 and y -7..34, which contains the frame on all four sides.
    cases.push_back(
        Hiding("reaching past every edge", Picture(Solid(6, 5, kOpaque), {-5, -7, 52, 41}), true));
    Sprite holed = Solid(6, 5, kOpaque);
    // The sprite exposes its bitmap as const, but Solid created the object as a non-const Bitmap,
    // so writing through the cast is well defined. One clear pixel out of 30 is enough to let the
    // picture below show through.
    std::const_pointer_cast<Bitmap>(holed.bitmap)->at(3, 2) = {0, 0, 0, 0};
    cases.push_back(Hiding("picture with one clear pixel", Picture(holed, frame), false));
    // One step short of 255 still lets a little of the background through, so hiding requires full
    // alpha rather than nearly full.
    Sprite translucent = Solid(6, 5, {100, 60, 20, 254});
    cases.push_back(Hiding("picture of nearly full alpha", Picture(translucent, frame), false));
    DrawImage faint = Picture(Solid(6, 5, kOpaque), frame);
    // 0.99 * 255 = 252.45, which is below full alpha after rounding. The next case uses 0.999,
    // which gives 254.7 and rounds to 255.
    faint.tint.a = 0.99f;
    cases.push_back(Hiding("tint short of full alpha", faint, false));
    DrawImage rounded = Picture(Solid(6, 5, kOpaque), frame);
    rounded.tint.a = 0.999f;  // full once made a factor
    cases.push_back(Hiding("tint rounding to full alpha", rounded, true));
    // Column 39 is covered for only 0.99 of its width, so its pixels blend with what is below. In
    // the next case row 0 is covered for 0.7 of its height.
    cases.push_back(Hiding("short of the right edge",
                           Picture(Solid(6, 5, kOpaque), {0, 0, 39.99f, 30}), false));
    cases.push_back(Hiding("a pixel's slice off the top",
                           Picture(Solid(6, 5, kOpaque), {0, 0.3f, 40, 30}), false));
    // The rect is centred on (20, 15), the centre of the frame, and is large enough to cover it
    // after the turn, spanning x -15..55 and y -25..55. The case still expects no hiding: a
    // rotated cover does not count, whatever it covers.
    DrawImage turned = Picture(Solid(6, 5, kOpaque), {-20, -20, 80, 70});
    turned.rotation = 90;
    cases.push_back(Hiding("turned a quarter", turned, false));
    DrawImage filled = Picture(Solid(6, 5, kOpaque), frame);
    filled.fill = FillMethod::Horizontal;
    // A full amount shows the entire picture, yet an image with a fill method is expected not to
    // count as hiding.
    filled.fillAmount = 1.0f;
    cases.push_back(Hiding("filled", filled, false));
    DrawImage grey = Picture(Solid(6, 5, kOpaque), frame);
    // Grey changes the colour but not the alpha, so the cover still hides.
    grey.grey = true;
    cases.push_back(Hiding("grey", grey, true));
    DrawImage sliced = Picture(
        Sprite::Whole(std::make_shared<Bitmap>(12, 12, kOpaque), "", SliceBorder{4, 4, 4, 4}),
        frame);
    sliced.sliced = true;
    cases.push_back(Hiding("nine-sliced", sliced, true));
    cases.push_back(
        Hiding("drawn from its half-size chain", Picture(Solid(160, 120, kOpaque), frame), true));
    // The cover spans x 10..22 and y 8..17, and the region x 11..21 and y 9..16 lies inside it.
    // Hiding is judged against the region drawn, not the whole target. In the next case the region
    // starts at 1, left of and above the cover.
    cases.push_back(Hiding("over the region only", Picture(Solid(6, 5, kOpaque), {10, 8, 12, 9}),
                           true, {11, 9, 10, 7}));
    cases.push_back(Hiding("over part of the region", Picture(Solid(6, 5, kOpaque), {10, 8, 12, 9}),
                           false, {1, 1, 12, 12}));
    // The clip cuts the cover at x = 20, so the right half of the region stays open. The case
    // after it has a region ending at x = 15, inside the clip, and hides again.
    cases.push_back(Hiding("clipped short of the region", Picture(Solid(6, 5, kOpaque), frame),
                           false, {0, 0, 40, 30}, true));
    cases.push_back(Hiding("clipped around the region", Picture(Solid(6, 5, kOpaque), frame), true,
                           {3, 4, 12, 20}, true));
    return cases;
}

class HidingImage : public ::testing::TestWithParam<HidingCase> {};

TEST_P(HidingImage, SkipsWhatItHidesAndNothingElse) {
    const HidingCase& c = GetParam();
    // Below: a picture read when first drawn and a quad; above: a translucent quad.
    const auto makeList = [&c](int& reads) {
        DrawList list;
        // The size is known up front and the loader runs when the pixels are needed, so the count
        // tells whether the renderer touched this picture. The loader keeps a reference to the
        // counter, which must therefore outlive the list.
        const auto below = std::make_shared<Bitmap>(Bitmap::Deferred(8, 8, [&reads] {
            ++reads;
            return std::optional<Bitmap>(Bitmap(8, 8, Pixel{0, 255, 0, 255}));
        }));
        list.Add(Picture(Sprite::Whole(below), {0, 0, 40, 30}));
        list.Add(Quad({4, 4, 20, 12}, Color::Hex(0xFF0000)));
        if (c.clipped) {
            list.PushClipRect({0, 0, 20, 30});
        }
        list.Add(c.cover);
        if (c.clipped) {
            list.PopClipRect();
        }
        // The blue quad is half transparent and lies above the cover, so it must be blended in
        // whether or not the commands below were skipped.
        list.Add(Quad({6, 6, 24, 14}, Color::Hex(0x0000FF, 0.5f)));
        return list;
    };
    int reads = 0;
    const DrawList list = makeList(reads);
    Bitmap target(40, 30, kBlack);
    SoftwareRenderer renderer;
    // The whole list is given in one call, so the renderer can look ahead to the cover before
    // drawing what lies below it.
    renderer.RenderRegion(list, target, 1.0f, c.region);
    // The exact count checks both directions: a skipped picture is not read at all, and a visible
    // one is read just once.
    EXPECT_EQ(reads, c.hides ? 0 : 1) << c.name;

    int referenceReads = 0;
    // A second list with its own counter and its own deferred bitmap, so the reference drawing
    // shares no loaded picture with the first and does not disturb its count.
    const DrawList reference = makeList(referenceReads);
    Bitmap expected(40, 30, kBlack);
    SoftwareRenderer one;
    for (std::size_t i = 0; i < reference.commands().size(); ++i) {
        // The range i to i + 1 holds a single command. A cover that comes later in the list is
        // outside the range and cannot cause anything to be skipped, which makes this the plain
        // result to compare with.
        one.RenderRegion(reference, expected, 1.0f, c.region, i, i + 1);
    }
    // The comparison covers the whole target, including pixels outside the region.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(target.at(x, y), expected.at(x, y)) << c.name << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rasterizer, HidingImage, ::testing::ValuesIn(HidingCases()),
                         CaseName<HidingCase>);

// A picture that hides the frame is read once to learn its alpha, and one drawn from its
// half-size chain is put away again, as the chain alone draws it.
TEST(Rasterizer, HidingPictureReadOnceAndPutAwayWhenDrawnSmall) {
    int reads = 0;
    const auto big = std::make_shared<Bitmap>(Bitmap::Deferred(160, 120, [&reads] {
        ++reads;
        return std::optional<Bitmap>(Bitmap(160, 120, Pixel{10, 20, 30, 255}));
    }));
    DrawList list;
    list.Add(Quad({0, 0, 40, 30}, Color::Hex(0xFF0000)));
    // Drawn at a quarter of its size, so a reduced copy is enough once it has been built.
    list.Add(Picture(Sprite::Whole(big), {0, 0, 40, 30}));
    SoftwareRenderer renderer;
    Bitmap target(40, 30, kBlack);
    for (int frame = 0; frame < 3; ++frame) {
        // Repeating the frame shows whether the alpha and the chain are remembered: reading the
        // picture anew in each of the three frames would exceed the limit of two below.
        renderer.RenderRegion(list, target, 1.0f, {0, 0, 40, 30});
    }
    // The full-size pixels must have been released although the picture was drawn in all three
    // frames.
    EXPECT_FALSE(big->resident());
    EXPECT_LE(reads, 2);  // its alpha once, its chain once
}

// A 12 x 12 sprite: a 4-pixel red frame around a green centre.
std::shared_ptr<Bitmap> Framed() {
    auto bm = std::make_shared<Bitmap>(12, 12, Pixel{255, 0, 0, 255});
    for (int y = 4; y < 8; ++y) {
        for (int x = 4; x < 8; ++x) {
            bm->at(x, y) = {0, 255, 0, 255};
        }
    }
    return bm;
}

TEST(Rasterizer, NineSliceKeepsBordersAtTheirSize) {
    SoftwareRenderer renderer;
    // The frame is symmetric, so a half turn (drawn pixel by pixel, not by rows) looks the same.
    for (const auto& [sliced, rotation] : {std::pair{true, 0.0f}, std::pair{false, 0.0f},
                                           std::pair{true, 180.0f}, std::pair{false, 180.0f}}) {
        Bitmap target(40, 40, kBlack);
        DrawImage img;
        img.sprite = Sprite::Whole(Framed(), "frame", {4, 4, 4, 4});
        img.rect = {0, 0, 40, 40};
        img.sliced = sliced;
        img.rotation = rotation;
        renderer.Draw(img, target);
        // These two probes, in the left border and in the middle, hold for all four combinations;
        // the probes further down tell sliced from stretched.
        EXPECT_TRUE(IsColor(target.at(1, 20), 255, 0, 0));
        EXPECT_TRUE(IsColor(target.at(20, 20), 0, 255, 0));
        // 10 pixels in: past the 4-pixel border (and its filtering) when sliced, inside the
        // border stretched to 13 pixels when not.
        if (sliced) {
            // Sliced, the four centre texels stretch over 40 - 8 = 32 pixels, 8 pixels each. The
            // centre of pixel 10 reads texel position 4 + 6.5 / 8 = 4.8, beyond the centre of the
            // first green texel at 4.5, so no red is mixed in.
            EXPECT_TRUE(IsColor(target.at(10, 20), 0, 255, 0));
            EXPECT_TRUE(IsColor(target.at(20, 30), 0, 255, 0));
        } else {
            // Unsliced, the whole sprite is stretched by 40 / 12, and the centre of pixel 10 reads
            // 10.5 * 12 / 40 = 3.15, still within the red texels 0 to 3.
            EXPECT_TRUE(IsColor(target.at(10, 20), 255, 0, 0));
            EXPECT_TRUE(IsColor(target.at(20, 30), 255, 0, 0));
        }
    }
}

TEST(Rasterizer, SubRectSamplesOnlyItsPart) {
    auto atlas = std::make_shared<Bitmap>(4, 2, Pixel{255, 0, 0, 255});
    // Columns 2 and 3 turn blue in both rows; the left half stays red.
    atlas->at(2, 0) = atlas->at(3, 0) = atlas->at(2, 1) = atlas->at(3, 1) = {0, 0, 255, 255};
    Sprite right;
    right.bitmap = atlas;
    // The part starts where red meets blue. The centre of target pixel 0 reads position 2 + 0.5 /
    // 8 = 2.06, between the texel centres 1.5 and 2.5, so filtering across the whole atlas would
    // mix in about 44 percent red.
    right.rect = {2, 0, 2, 2};
    Bitmap target(16, 16, kBlack);
    DrawImage img;
    img.sprite = right;
    img.rect = {0, 0, 16, 16};
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    // Bilinear filtering is clamped to the sub-rect: no red bleeds in at its left edge.
    EXPECT_TRUE(IsColor(target.at(0, 8), 0, 0, 255));
    EXPECT_TRUE(IsColor(target.at(15, 8), 0, 0, 255));
}

TEST(Rasterizer, SubRectOutsideItsBitmapIsCut) {
    auto bm = std::make_shared<Bitmap>(4, 4, Pixel{0, 0, 255, 255});
    const struct {
        PixelRect rect;
        bool draws;
    } cases[] = {
        {{2, 2, 100, 100}, true},    // reaches past the bitmap: cut to 2 x 2
        {{-50, -50, 52, 52}, true},  // starts before it: cut to 2 x 2
        {{10, 10, 4, 4}, false},     // wholly outside: nothing
    };
    SoftwareRenderer renderer;
    for (const auto& c : cases) {
        Sprite sprite = Sprite::Whole(bm);
        // Set after Whole has filled in the sprite, replacing the full rect with one that does not
        // fit the bitmap.
        sprite.rect = c.rect;
        Bitmap target(8, 8, kBlack);
        DrawImage img;
        img.sprite = sprite;
        img.rect = {0, 0, 8, 8};
        renderer.Draw(img, target);
        // An untouched target has blue 0, so the check is false exactly when the expected blue is
        // absent at this pixel.
        EXPECT_EQ(IsColor(target.at(4, 4), 0, 0, 255), c.draws);
    }
}

TEST(Rasterizer, BrokenPlacementsDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<DrawImage> cases;
    DrawImage img = Quad({0, 0, 8, 8}, Color::White());
    img.rotation = nan;
    cases.push_back(img);
    img = Quad({0, 0, 8, 8}, Color::White());
    img.scale = {inf, 1};
    cases.push_back(img);
    // This quad would cover the target, but its edges are far beyond the range of int, and
    // converting such a float to int is undefined. The expected outcome is no drawing at all, not
    // a filled target.
    img = Quad({-1e20f, -1e20f, 2e20f, 2e20f}, Color::White());
    cases.push_back(img);
    img = Quad({0, 0, 8, 8}, Color::White());
    img.scale = {0, 0};  // degenerate: no area
    cases.push_back(img);
    SoftwareRenderer renderer;
    for (const DrawImage& c : cases) {
        Bitmap target(8, 8, kBlack);
        // The renderer is shared by the cases, so a broken placement must also leave it usable for
        // the next one.
        renderer.Draw(c, target);
        EXPECT_EQ(target.at(4, 4), kBlack);
    }
}

TEST(Rasterizer, MuchSmallerDrawAveragesInsteadOfAliasing) {
    // A one-pixel checkerboard drawn at a seventh of its size must come out mid grey; sampling
    // the full-size pixels would give mostly black or white.
    auto checker = std::make_shared<Bitmap>(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            checker->at(x, y) = ((x + y) % 2 == 0) ? Pixel{255, 255, 255, 255} : kBlack;
        }
    }
    Bitmap target(7, 7, kBlack);
    DrawImage img;
    img.sprite = Sprite::Whole(checker);
    img.rect = {0, 0, 7, 7};
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Each target pixel spans about 9 source pixels a side, nearly half of them white, so
            // the average is close to 127.5. The tolerance of 12 allows for uneven weights at the
            // pixel edges.
            EXPECT_NEAR(target.at(x, y).r, 128, 12) << x << "," << y;
        }
    }
}

TEST(Rasterizer, TransformOverridesRectPlacement) {
    Bitmap target(20, 20, kBlack);
    DrawImage img = Quad({0, 0, 4, 4}, Color::White());
    img.rect = {100, 100, 4, 4};  // ignored placement; the size stays
    // The product applies the scale first and then the shift. The quad's own corners (0, 0) and
    // (4, 4) go to (10, 10) and (18, 18), so pixel 17 is the last one covered.
    img.transform = Affine2::Translate({10, 10}) * Affine2::Scale({2, 2});
    SoftwareRenderer renderer;
    renderer.Draw(img, target);
    EXPECT_EQ(target.at(10, 10).r, 255);
    EXPECT_EQ(target.at(17, 17).r, 255);
    EXPECT_EQ(target.at(18, 18).r, 0);
    EXPECT_EQ(target.at(9, 9).r, 0);
}

TEST(Rasterizer, FrameHasTheDesignSizeTimesTheScale) {
    SoftwareRenderer renderer;
    DrawList list;
    list.Add(Quad({0, 0, 720, 1280}, Color::Hex(0x336699)));
    const Bitmap frame = renderer.RenderFrame(list, {720, 1280}, 0.25f);
    EXPECT_EQ(frame.width(), 180);
    EXPECT_EQ(frame.height(), 320);
    // The last pixel carries the colour, so the quad was scaled along with the frame: 720 * 0.25 =
    // 180 and 1280 * 0.25 = 320.
    EXPECT_TRUE(IsColor(frame.at(179, 319), 0x33, 0x66, 0x99));
}

}  // namespace
}  // namespace engine
