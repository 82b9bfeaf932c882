/*
 * Checks the software painter's shapes, paints and transforms against values worked out by
 * geometry. The geometric tests ask Coverage for one float per pixel in row order, then compare
 * its sum with the shape's area and single entries with 0 or 1. The others draw into a small
 * bitmap and read its pixels back, or ask a gradient for its colour at a point. Each test has its
 * own bitmap and painter, so transform and opacity never carry over between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "engine/render/painter.hpp"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A fully covered pixel counts 1 and an edge pixel its covered fraction, so the total is the
// shape's area in pixels.
float Sum(const std::vector<float>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0f);
}

// Area (sum of pixel coverage) and sample points of shapes on a 64 x 64 target.
struct ShapeCase {
    const char* name;
    Path path;
    float area;
    float tolerance;  // of the area, as a fraction
    // The whole pixel holding such a point must be covered, so a point here has to keep clear of
    // the edge; the same goes for the empty pixels of `outside`.
    std::vector<Vec2> inside;
    std::vector<Vec2> outside;
};

TEST(Painter, ShapesCoverTheirAreaAndOnlyIt) {
    const Vec2 concave[] = {{8, 8}, {40, 8}, {40, 20}, {20, 20}, {20, 40}, {8, 40}};  // an L
    // The edges cross at (30, 30), leaving a left and a right triangle of 40 * 20 / 2 = 400 each.
    // They wind in opposite directions, so signed areas that cancelled would give 0 instead of
    // 800.
    const Vec2 bow[] = {{10, 10}, {50, 50}, {50, 10}, {10, 50}};  // self-crossing: two triangles
    // Areas come from formulas: the rounded rect loses (4 - pi) * 8 * 8 at its corners, and the
    // union subtracts the lens shared by circles 16 apart, with half distance 8 and half chord 6.
    // The arc cases also pin the angle convention: y grows downwards, so 0 to 90 is the lower
    // right quarter, and the last argument is a sweep, so 180 with 90 covers the upper left.
    const ShapeCase cases[] = {
        {"circle",
         Path().AddCircle({32, 32}, 20),
         kPi * 400,
         0.004f,
         {{32, 32}, {32, 13}},
         {{32, 11}, {2, 2}, {47, 47}}},
        {"ellipse",
         Path().AddEllipse({32, 32}, 25, 10),
         kPi * 250,
         0.004f,
         {{10, 32}},
         {{32, 20}, {5, 32}}},
        {"ring",
         Path().AddRing({32, 32}, 24, 16),
         kPi * (576 - 256),
         0.004f,
         {{32, 12}},
         {{32, 32}, {32, 20}, {32, 5}}},
        {"rect on whole pixels",
         Path().AddRect({4, 6, 10, 7}),
         70.0f,
         1e-4f,
         {{4.5f, 6.5f}},
         {{3.5f, 6.5f}, {14.5f, 6.5f}}},
        {"rounded rect",
         Path().AddRoundedRect({4, 4, 40, 30}, 8),
         1200 - (4 - kPi) * 64,
         0.004f,
         {{24, 6}},
         {{4.5f, 4.5f}}},
        {"concave polygon",
         Path().AddPolygon(concave),
         32 * 12 + 12 * 20,
         1e-4f,
         {{10, 38}, {38, 10}},
         {{30, 30}}},
        {"self-crossing polygon",
         Path().AddPolygon(bow),
         800.0f,
         0.002f,
         {{20, 30}, {40, 30}},
         {{30, 20}, {30, 40}}},
        {"quarter arc",
         Path().AddArc({32, 32}, 10, 20, 0, 90),
         kPi * (400 - 100) / 4,
         0.004f,
         {{42, 42}},
         {{22, 42}, {42, 22}, {32, 32}}},
        {"pie slice",
         Path().AddArc({32, 32}, 0, 20, 180, 90),
         kPi * 400 / 4,
         0.004f,
         {{25, 25}},
         {{39, 25}, {25, 39}}},
        {"two overlapping circles make their union",
         Path().AddCircle({24, 32}, 10).AddCircle({40, 32}, 10),
         2 * kPi * 100 - 2 * (100 * std::acos(0.8f) - 8 * 6),
         0.006f,
         {{32, 32}},
         {{32, 20}}},
    };
    for (const ShapeCase& c : cases) {
        Bitmap target(64, 64);
        Painter painter(target);
        const std::vector<float> cov = painter.Coverage(c.path);
        EXPECT_NEAR(Sum(cov), c.area, c.area * c.tolerance) << c.name;
        for (const Vec2 p : c.inside) {
            // Truncating the point gives its pixel, and 64 is the row length: {32, 13} reads entry
            // 13 * 64 + 32 = 864.
            EXPECT_FLOAT_EQ(cov[static_cast<int>(p.y) * 64 + static_cast<int>(p.x)], 1.0f)
                << c.name << " inside " << p.x << "," << p.y;
        }
        for (const Vec2 p : c.outside) {
            EXPECT_FLOAT_EQ(cov[static_cast<int>(p.y) * 64 + static_cast<int>(p.x)], 0.0f)
                << c.name << " outside " << p.x << "," << p.y;
        }
    }
}

TEST(Painter, CircleEdgeIsAntiAliased) {
    Bitmap target(64, 64, Pixel{0, 0, 0, 255});
    Painter painter(target);
    // White over opaque black makes the red channel equal to coverage times 255.
    painter.FillCircle({32, 32}, 20.3f, Paint::Solid(Color::White()));
    int partial = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 32;
            const float dy = static_cast<float>(y) + 0.5f - 32;
            const float d = std::sqrt(dx * dx + dy * dy);
            const int v = target.at(x, y).r;
            // A pixel's corner lies at most 0.71 from its centre, so centres nearer than 20.3 -
            // 0.71 = 19.59 are surely full and those beyond 21.01 surely empty; both limits leave
            // a little room.
            if (d < 19.5f) {
                EXPECT_EQ(v, 255) << x << "," << y;
            } else if (d > 21.1f) {
                EXPECT_EQ(v, 0) << x << "," << y;
            } else if (v > 0 && v < 255) {
                ++partial;
                // Coverage follows the distance to the edge (within a pixel's worth).
                const float expected = std::clamp(20.3f - d + 0.5f, 0.0f, 1.0f) * 255;
                // The estimate ignores the slope of the edge through the pixel, hence the wide
                // tolerance of 60 out of 255.
                EXPECT_NEAR(v, expected, 60) << x << "," << y;
            }
        }
    }
    // Every edge pixel of a circle of ~128 pixels' circumference is partly covered.
    EXPECT_GT(partial, 100);
}

TEST(Painter, ShapesOutsideTheTargetAreCutNotWrapped) {
    Bitmap target(16, 16);
    Painter painter(target);
    const std::vector<float> cov = painter.Coverage(Path().AddRect({-10, 4, 16, 4}));
    // Columns 0..5 covered; nothing spills into the far right columns.
    EXPECT_FLOAT_EQ(cov[5 * 16 + 0], 1.0f);
    EXPECT_FLOAT_EQ(cov[5 * 16 + 5], 1.0f);
    EXPECT_FLOAT_EQ(cov[5 * 16 + 6], 0.0f);
    // With row-major storage, an unclipped x of -1 in row 6 would land on this entry, the last of
    // row 5.
    EXPECT_FLOAT_EQ(cov[5 * 16 + 15], 0.0f);
    EXPECT_NEAR(Sum(cov), 6 * 4, 0.01f);
    const std::vector<float> far = painter.Coverage(Path().AddCircle({100, 100}, 5));
    EXPECT_EQ(Sum(far), 0.0f);
}

TEST(Painter, BrokenGeometryDrawsNothing) {
    Bitmap target(16, 16);
    Painter painter(target);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec2 tri[] = {{1, 1}, {nan, 5}, {10, 10}};
    // One NaN corner discards the whole polygon, not just the edges that touch it.
    EXPECT_EQ(Sum(painter.Coverage(Path().AddPolygon(tri))), 0.0f);
    // A finite but enormous radius also gives no coverage, although such a circle would
    // geometrically contain the target.
    EXPECT_EQ(Sum(painter.Coverage(Path().AddCircle({8, 8}, 1e30f))), 0.0f);
    // The scale stays on the painter, so this case has to come last.
    painter.Scale(std::numeric_limits<float>::infinity());
    EXPECT_EQ(Sum(painter.Coverage(Path().AddCircle({8, 8}, 4))), 0.0f);
}

TEST(Painter, TransformMapsUserUnitsToPixels) {
    Bitmap target(32, 32);
    Painter painter(target);
    painter.Translate({16, 16});
    painter.Scale(2.0f);
    // Later calls apply to the points first: -2 * 2 + 16 = 12 and 2 * 2 + 16 = 20, an 8 x 8
    // square. In the other order the offset would be doubled to 32, off the target.
    const std::vector<float> cov = painter.Coverage(Path().AddRect({-2, -2, 4, 4}));
    EXPECT_NEAR(Sum(cov), 64.0f, 0.01f);
    EXPECT_FLOAT_EQ(cov[12 * 32 + 12], 1.0f);
    EXPECT_FLOAT_EQ(cov[11 * 32 + 11], 0.0f);
    painter.Save();
    painter.Rotate(45);
    // Turning about the square's own centre keeps its area, but its edges now cut through pixels,
    // so the tolerance is looser.
    EXPECT_NEAR(Sum(painter.Coverage(Path().AddRect({-2, -2, 4, 4}))), 64.0f, 0.5f);
    painter.Restore();
    EXPECT_FLOAT_EQ(painter.Coverage(Path().AddRect({-2, -2, 4, 4}))[11 * 32 + 11], 0.0f);
}

TEST(Painter, StrokeCoversItsWidthWithRoundCaps) {
    Bitmap target(64, 16);
    Painter painter(target);
    const Vec2 pts[] = {{10, 8}, {50, 8}};
    const std::vector<float> cov = painter.Coverage(Path().AddStroke(pts, 4));
    // A 40 x 4 band plus two half discs of radius 2.
    EXPECT_NEAR(Sum(cov), 160 + kPi * 4, 2.0f);
    EXPECT_FLOAT_EQ(cov[7 * 64 + 30], 1.0f);
    EXPECT_FLOAT_EQ(cov[3 * 64 + 30], 0.0f);
    EXPECT_GT(cov[8 * 64 + 8], 0.0f);  // the round cap reaches past the end point
}

TEST(Painter, GradientsRunFromStartToEnd) {
    Bitmap target(100, 10);
    Painter painter(target);
    painter.FillRoundedRect(
        {0, 0, 100, 10}, 0,
        Paint::Linear({0, 0}, {100, 0}, Color::Hex(0xFF0000), Color::Hex(0x0000FF)));
    EXPECT_GT(target.at(2, 5).r, 240);
    EXPECT_LT(target.at(2, 5).b, 15);
    EXPECT_GT(target.at(97, 5).b, 240);
    EXPECT_NEAR(target.at(50, 5).r, 128, 4);

    Paint radial = Paint::Radial({50, 5}, 50, Color::White(), Color::Black());
    radial.Stop(0.5f, Color::Hex(0xFF0000));
    // The point is 25 from the centre of a radius of 50, exactly on the stop added at 0.5.
    EXPECT_EQ(radial.At({75, 5}), Color::Hex(0xFF0000));
    EXPECT_EQ(radial.At({50, 5}), Color::White());
    EXPECT_EQ(radial.At({0, 5}), Color::Black());
    // Fading to a transparent stop keeps the colour, only the alpha falls.
    const Paint fade = Paint::Linear({0, 0}, {10, 0}, Color::Hex(0x00FF00), Color::Clear());
    const Color mid = fade.At({5, 0});
    // Green stays at 1 because colours are weighted by their alpha, so the transparent stop adds
    // none of its own; At returns the colour with alpha divided out again.
    EXPECT_NEAR(mid.g, 1.0f, 1e-4f);
    EXPECT_NEAR(mid.a, 0.5f, 1e-4f);
}

TEST(Painter, DropShadowIsSoftAndOffset) {
    Bitmap target(64, 64);
    Painter painter(target);
    Path square;
    square.AddRect({16, 16, 24, 24});
    // The shadow's square spans 22 to 46 on both axes, so pixel 46 starts right at its edge, where
    // the blur leaves roughly half the alpha.
    painter.DropShadow(square, {6, 6}, 8, Color::Black());
    // Centre of the moved square: solid; well outside: nothing; at its edge: partial.
    EXPECT_GT(target.at(34, 34).a, 240);
    EXPECT_EQ(target.at(5, 5).a, 0);
    const int edge = target.at(46, 34).a;
    EXPECT_GT(edge, 40);
    EXPECT_LT(edge, 215);
}

TEST(Painter, OpacityScalesAlpha) {
    Bitmap target(8, 8);
    Painter painter(target);
    painter.SetOpacity(0.5f);
    painter.FillRoundedRect({0, 0, 8, 8}, 0, Paint::Solid(Color::White()));
    EXPECT_NEAR(target.at(4, 4).a, 128, 1);
    // Half of 255 is 127.5, so either rounding passes; unpremultiplied storage would keep red at
    // 255.
    EXPECT_NEAR(target.at(4, 4).r, 128, 1);  // premultiplied
}

}  // namespace
}  // namespace engine
