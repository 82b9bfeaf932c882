#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/window.hpp"

namespace engine {
namespace {

struct LetterboxCase {
    int outW, outH;
    Vec2 design;
    Letterbox expected;  // x, y, width, height, scale
};

TEST(Letterbox, KeepsTheDesignAspectCentred) {
    const LetterboxCase cases[] = {
        {720, 1280, {720, 1280}, {0, 0, 720, 1280, 1.0f}},
        {450, 800, {720, 1280}, {0, 0, 450, 800, 0.625f}},
        {1000, 1280, {720, 1280}, {140, 0, 720, 1280, 1.0f}},   // wide: bars left and right
        {720, 1600, {720, 1280}, {0, 160, 720, 1280, 1.0f}},    // tall: bars top and bottom
        {1280, 720, {720, 1280}, {437, 0, 405, 720, 0.5625f}},  // landscape window
        {1080, 2400, {1080, 2400}, {0, 0, 1080, 2400, 1.0f}},   // another design size
        {0, 800, {720, 1280}, {0, 0, 0, 0, 0.0f}},              // minimised
    };
    for (const auto& c : cases) {
        const Letterbox box = ComputeLetterbox(c.outW, c.outH, c.design);
        EXPECT_EQ(box.x, c.expected.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.y, c.expected.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.width, c.expected.width) << c.outW << "x" << c.outH;
        EXPECT_EQ(box.height, c.expected.height) << c.outW << "x" << c.outH;
        EXPECT_FLOAT_EQ(box.scale, c.expected.scale) << c.outW << "x" << c.outH;
    }
}

TEST(Letterbox, MapsOutputPointsToDesignUnits) {
    const Letterbox box = ComputeLetterbox(1000, 1280, {720, 1280});
    EXPECT_EQ(box.ToDesign({140, 0}), (Vec2{0, 0}));
    EXPECT_EQ(box.ToDesign({860, 1280}), (Vec2{720, 1280}));
    EXPECT_LT(box.ToDesign({50, 10}).x, 0.0f);  // on the bar: outside the design area
    const Letterbox half = ComputeLetterbox(360, 640, {720, 1280});
    EXPECT_EQ(half.ToDesign({180, 320}), (Vec2{360, 640}));
}

// Needs a display (run under xvfb-run to exercise it).
TEST(WindowTest, OpensPresentsAndMapsPointer) {
    std::string error;
    WindowOptions options;
    options.width = 300;
    options.height = 400;
    auto window = Window::Create(options, &error);
    if (!window) {
        GTEST_SKIP() << "no display: " << error;
    }
    EXPECT_FALSE(error.empty() && window == nullptr);
    window->Present(Bitmap(720, 1280, Pixel{10, 20, 30, 255}));
    window->Present(Bitmap(360, 640, Pixel{10, 20, 30, 255}));  // another size: new texture
    // 300 x 400 against 720:1280 → 225 x 400 box centred with 37.5-unit bars.
    const Rect box = window->letterboxInWindow();
    EXPECT_NEAR(box.width / box.height, 720.0f / 1280.0f, 0.01f);
    const Vec2 centre = window->WindowToDesign({150, 200});
    EXPECT_NEAR(centre.x, 360, 4);
    EXPECT_NEAR(centre.y, 640, 4);
    const Vec2 corner = window->NormalizedToDesign({0.5f, 1.0f});
    EXPECT_NEAR(corner.y, 1280, 4);
    window->SetDesignSize({1080, 2400});
    EXPECT_NEAR(window->WindowToDesign({150, 200}).y, 1200, 6);
}

}  // namespace
}  // namespace engine
