#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/font_set.hpp"
#include "engine/render/incremental_renderer.hpp"
#include "engine/render/painter.hpp"
#include "engine/render/software_renderer.hpp"

namespace engine {
namespace {

// Pictures with detail everywhere, so that a sample taken one step off shows in the pixels.
std::shared_ptr<Bitmap> Picture(int size, std::uint32_t inner, std::uint32_t outer) {
    auto bm = std::make_shared<Bitmap>(size, size);
    Painter p(*bm);
    const float s = static_cast<float>(size);
    p.FillRoundedRect({0, 0, s, s}, s * 0.2f,
                      Paint::Linear({0, 0}, {s, s}, Color::Hex(inner), Color::Hex(outer)));
    p.FillCircle({s * 0.35f, s * 0.4f}, s * 0.12f, Paint::Solid(Color::Hex(0xFFFFFF, 0.8f)));
    p.StrokeLine({s * 0.1f, s * 0.9f}, {s * 0.9f, s * 0.15f}, s * 0.05f,
                 Paint::Solid(Color::Hex(0x102030)));
    return bm;
}

int Differences(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return -1;
    }
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.at(x, y) == b.at(x, y) ? 0 : 1;
        }
    }
    return n;
}

class Incremental : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        fonts_ = FontSet::Create(&error).release();
        ASSERT_NE(fonts_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete fonts_;
        fonts_ = nullptr;
    }

    // A scene of every kind of draw: a backdrop, a sliced panel, rotated, scaled-down, grey and
    // filled sprites, plain quads, texts with and without outline and transform, nested clips.
    // `t` moves what animates; `panelShift` moves the panel, the second of the leading commands.
    struct Pictures {
        std::shared_ptr<Bitmap> backdrop, panel, creature;
    };
    DrawList Scene(int t) const { return Scene(t, {backdrop_, panel_, creature_}); }
    DrawList Scene(int t, const Pictures& pictures, float panelShift = 0.0f) const {
        DrawList list;
        DrawImage backdrop;
        backdrop.sprite = Sprite::Whole(pictures.backdrop);
        backdrop.rect = {0, 0, 240, 320};
        list.Add(backdrop);
        DrawImage panel;
        panel.sprite = Sprite::Whole(pictures.panel, "panel", {12, 12, 12, 12});
        panel.sliced = true;
        panel.rect = {10.3f + panelShift, 40.6f, 220, 150};
        list.Add(panel);
        DrawText title;
        title.text = "Coins " + std::to_string(1000 + t * 7);
        title.fontSize = 18;
        title.rect = {12, 8, 216, 28};
        title.hAlign = HAlign::Center;
        title.vAlign = VAlign::Middle;
        title.outline = TextOutline{Color::Hex(0x202020), 2};
        list.Add(title);
        for (int i = 0; i < 6; ++i) {
            DrawImage piece;
            piece.sprite = Sprite::Whole(pictures.creature);
            piece.rect = {20.0f + static_cast<float>(i % 3) * 70.0f,
                          50.0f + static_cast<float>(i / 3) * 70.0f, 60, 60};
            piece.grey = i == 4;
            if (i == t % 6) {
                piece.scale = {1.1f, 0.95f};  // a bounce
                piece.rotation = static_cast<float>(t) * 3.0f;
            }
            list.Add(piece);
        }
        if (t % 4 == 1) {
            // A pop-up in the middle of the list shifts everything after it.
            DrawText pop;
            pop.text = "+12";
            pop.fontSize = 14;
            pop.color = Color::Hex(0xFFE040, 1.0f - static_cast<float>(t % 8) * 0.1f);
            pop.rect = {30, 40.0f - static_cast<float>(t), 60, 20};
            list.Add(pop);
        }
        DrawImage ring;
        ring.sprite = Sprite::Whole(pictures.creature);
        ring.rect = {160, 200, 50, 50};
        ring.fill = FillMethod::Radial360;
        ring.fillOrigin = FillOrigin::Top;
        ring.fillAmount = static_cast<float>(t % 10) / 10.0f + 0.05f;
        list.Add(ring);
        DrawImage bar;
        bar.rect = {20, 270, 200, 12};
        bar.tint = Color::Hex(0x40C040, 0.9f);
        bar.fill = FillMethod::Horizontal;
        bar.fillAmount = static_cast<float>(t % 7) / 7.0f;
        list.Add(bar);
        list.PushClipRect({15.0f + static_cast<float>(t % 3), 200, 120, 60});
        list.PushClipRect({0, 210, 240, 40});
        DrawText scrolled;
        scrolled.text = "A list that scrolls\nline two\nline three";
        scrolled.fontSize = 13;
        scrolled.rect = {20, 195.0f - static_cast<float>(t % 5) * 3.0f, 110, 80};
        scrolled.wrap = true;
        list.Add(scrolled);
        list.PopClipRect();
        DrawImage small;
        small.sprite = Sprite::Whole(pictures.creature);
        small.rect = {100, 230, 16, 16};  // far smaller than its pixels: the half-size chain
        list.Add(small);
        list.PopClipRect();
        if (t >= 12 && t < 18) {
            // A dialog: a dimmed screen and a panel over everything.
            DrawImage dim;
            dim.rect = {0, 0, 240, 320};
            dim.tint = Color::Hex(0x000000, 0.5f);
            list.Add(dim);
            DrawImage dialog;
            dialog.sprite = Sprite::Whole(pictures.panel, "panel", {12, 12, 12, 12});
            dialog.sliced = true;
            dialog.rect = {40, 100, 160, 120};
            dialog.scale = {0.8f + 0.04f * static_cast<float>(t - 12), 1.0f};
            list.Add(dialog);
            DrawText label;
            label.text = "Level up!";
            label.fontSize = 20;
            label.rect = {40, 100, 160, 120};
            label.hAlign = HAlign::Center;
            label.vAlign = VAlign::Middle;
            label.transform = Affine2::Translate({40, 100}) * Affine2::Rotate(-4.0f) *
                              Affine2::Translate({-40, -100});
            list.Add(label);
        }
        return list;
    }

    // A copy of `picture` that can put its pixels away; each read again counts in `reads`.
    static std::shared_ptr<Bitmap> Readable(const std::shared_ptr<Bitmap>& picture, int& reads) {
        auto copy = std::make_shared<Bitmap>(*picture);
        copy->SetReader([original = *picture, &reads]() -> std::optional<Bitmap> {
            ++reads;
            return original;
        });
        return copy;
    }

    static FontSet* fonts_;
    std::shared_ptr<Bitmap> backdrop_ = Picture(240, 0x7EC8E3, 0x2E6883);
    std::shared_ptr<Bitmap> panel_ = Picture(48, 0xFFFFFF, 0x2050A0);
    std::shared_ptr<Bitmap> creature_ = Picture(128, 0xFFD27F, 0xE08A1E);
};
FontSet* Incremental::fonts_ = nullptr;

// A region redrawn over the clear colour comes out exactly as in a whole draw, wherever its
// edges cut the draws (rotated, sliced, filled, scaled-down sprites, texts, clips).
TEST_F(Incremental, RegionsRedrawTheirPixelsExactlyAsAWholeDraw) {
    struct Case {
        float scale;
        PixelRect region;
    };
    const Case cases[] = {
        {1.0f, {0, 0, 240, 320}},    {1.0f, {37, 51, 61, 47}},   {1.0f, {101, 5, 3, 300}},
        {1.0f, {0, 205, 240, 17}},   {0.625f, {13, 22, 90, 71}}, {0.625f, {60, 120, 1, 1}},
        {1.5f, {150, 290, 140, 90}}, {1.5f, {0, 0, 360, 20}},    {1.0f, {-20, -20, 60, 400}},
    };
    SoftwareRenderer renderer(fonts_);
    for (const int t : {0, 5, 13}) {
        const DrawList list = Scene(t);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "t " << t << " scale " << c.scale << " region " << c.region.x << ","
                         << c.region.y << " " << c.region.width << "x" << c.region.height);
            const Bitmap whole = renderer.RenderFrame(list, {240, 320}, c.scale);
            Bitmap part = whole;
            const PixelRect inside = Intersect(c.region, {0, 0, part.width(), part.height()});
            for (int y = inside.y; y < inside.y + inside.height; ++y) {
                for (int x = inside.x; x < inside.x + inside.width; ++x) {
                    part.at(x, y) = Pixel{0, 0, 0, 255};
                }
            }
            renderer.RenderRegion(list, part, c.scale, c.region);
            EXPECT_EQ(Differences(part, whole), 0);
        }
    }
}

// Frame after frame of moving, appearing and vanishing draws, the incremental frame equals a
// whole draw of the same list, pixel for pixel; an unchanged list redraws nothing, and a small
// change redraws a small part.
TEST_F(Incremental, FramesEqualWholeDrawsAndUnchangedFramesRedrawNothing) {
    for (const float scale : {1.0f, 0.625f}) {
        SCOPED_TRACE(scale);
        IncrementalRenderer incremental(fonts_);
        SoftwareRenderer reference(fonts_);
        const int width = static_cast<int>(240 * scale + 0.5f);
        const int height = static_cast<int>(320 * scale + 0.5f);
        const std::int64_t whole = static_cast<std::int64_t>(width) * height;
        // Each step holds a few frames, long enough for the static layer to settle in between.
        const int steps[] = {0,  0,  1,  2,  3,  3,  4,  5,  6,  7,  8, 9, 10,
                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 2, 21};
        int frame = 0;
        int last = -1;
        for (const int t : steps) {
            for (int repeat = 0; repeat < 12; ++repeat, ++frame) {
                const DrawList list = Scene(t);
                const auto changed = incremental.Render(list, {240, 320}, scale);
                const Bitmap expected = reference.RenderFrame(list, {240, 320}, scale);
                ASSERT_EQ(Differences(incremental.frame(), expected), 0)
                    << "frame " << frame << " (step " << t << ")";
                if (repeat > 0 || t == last) {
                    EXPECT_TRUE(changed.empty()) << "frame " << frame;
                    EXPECT_EQ(incremental.redrawnPixels(), 0);
                } else if (frame > 0) {
                    EXPECT_FALSE(changed.empty()) << "frame " << frame;
                    EXPECT_LE(changed.size(), IncrementalRenderer::kMaxDirtyRects);
                    if (t < 12 || t > 18) {  // the dialog's dimming covers the whole screen
                        EXPECT_LT(incremental.redrawnPixels(), whole) << "frame " << frame;
                    }
                }
            }
            last = t;
        }
        // The backdrop and the panel held still all along: they are the static layer.
        EXPECT_GE(incremental.layerCommands(), 2u);
    }
}

// Pictures that can be read again are put away while only the static layer shows them, and read
// again when a redraw needs them (the layer dropped, a new scale); a picture drawn above the layer
// stays. Every frame still equals a whole draw.
TEST_F(Incremental, PicturesOnlyTheLayerShowsArePutAway) {
    int backdropReads = 0;
    int panelReads = 0;
    int creatureReads = 0;
    const Pictures shown{Readable(backdrop_, backdropReads), Readable(panel_, panelReads),
                         Readable(creature_, creatureReads)};
    const Pictures originals{backdrop_, panel_, creature_};
    struct Phase {
        const char* what;
        int firstStep;  // the phase alternates between this step and the next
        float panelShift;
        float scale;
        bool backdropAway, panelAway;
        int backdropReadsAfter, panelReadsAfter;
    };
    const Phase phases[] = {
        {"a dialog shows the panel too", 12, 0, 1.0f, true, false, 0, 0},
        {"the dialog closed", 0, 0, 1.0f, true, true, 0, 0},
        {"the panel moved: the layer made again", 0, 5, 1.0f, true, true, 1, 1},
        {"a new scale", 0, 5, 0.625f, true, true, 2, 2},
    };
    IncrementalRenderer incremental(fonts_);
    SoftwareRenderer reference(fonts_);
    int frame = 0;
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.what);
        for (int i = 0; i < 2 * IncrementalRenderer::kLayerSettleFrames + 1; ++i, ++frame) {
            const int t = phase.firstStep + i % 2;
            incremental.Render(Scene(t, shown, phase.panelShift), {240, 320}, phase.scale);
            const Bitmap expected = reference.RenderFrame(Scene(t, originals, phase.panelShift),
                                                          {240, 320}, phase.scale);
            ASSERT_EQ(Differences(incremental.frame(), expected), 0) << "frame " << frame;
        }
        EXPECT_EQ(incremental.layerCommands(), 2u);
        EXPECT_EQ(!shown.backdrop->resident(), phase.backdropAway);
        EXPECT_EQ(!shown.panel->resident(), phase.panelAway);
        EXPECT_TRUE(shown.creature->resident());
        EXPECT_EQ(backdropReads, phase.backdropReadsAfter);
        EXPECT_EQ(panelReads, phase.panelReadsAfter);
    }
    EXPECT_EQ(creatureReads, 0);
}

// A picture that starts put away is read when first drawn; drawn far smaller than its pixels it
// is read once to make its half-size chain and put away again, drawn at its size it stays. The
// pixels drawn are those of the picture held in memory all along.
TEST_F(Incremental, PicturesDrawnSmallAreSampledFromTheirChainAlone) {
    int reads = 0;
    const Bitmap original = *creature_;
    const auto deferred = std::make_shared<Bitmap>(
        Bitmap::Deferred(original.width(), original.height(), [&]() -> std::optional<Bitmap> {
            ++reads;
            return original;
        }));
    const auto draw = [](const std::shared_ptr<Bitmap>& picture, float size) {
        DrawList list;
        DrawImage image;
        image.sprite = Sprite::Whole(picture);
        image.rect = {10, 10, size, size};
        list.Add(image);
        return list;
    };
    struct Step {
        float size;
        bool resident;
        int readsAfter;
    };
    const Step steps[] = {{20, false, 1}, {30, false, 1}, {128, true, 2}, {20, true, 2}};
    SoftwareRenderer renderer;
    SoftwareRenderer reference;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.size);
        const Bitmap frame = renderer.RenderFrame(draw(deferred, step.size), {160, 160});
        EXPECT_EQ(Differences(frame, reference.RenderFrame(draw(creature_, step.size), {160, 160})),
                  0);
        EXPECT_EQ(deferred->resident(), step.resident);
        EXPECT_EQ(reads, step.readsAfter);
    }
}

// A large picture that can be read by rows is drawn from the rows each redraw samples and never
// made whole, however it is placed (scaled, rotated, tinted, cut by the frame's edge, filled):
// every frame equals a whole draw of the picture held in memory. When its rows cannot be read,
// it is read whole once and drawn as before.
TEST_F(Incremental, LargePicturesAreDrawnFromTheirRowsAlone) {
    const auto original = Picture(600, 0x7EC8E3, 0x2E6883);  // 1.4 MB: drawn by rows
    ASSERT_GE(original->byteSize(), kRowReadPixelBytes);
    struct Case {
        const char* what;
        Rect rect;
        float rotation;
        Color tint;
        FillMethod fill;
        float scale;
        bool rowsFail;
    };
    const Case cases[] = {
        {"a backdrop", {0, 0, 400, 400}, 0, Color::White(), FillMethod::None, 1.0f, false},
        {"drawn smaller", {0, 0, 400, 400}, 0, Color::White(), FillMethod::None, 0.8f, false},
        {"drawn larger", {0, 0, 400, 400}, 0, Color::White(), FillMethod::None, 1.6f, false},
        {"turned", {20, 10, 360, 380}, 7, Color::White(), FillMethod::None, 1.0f, false},
        {"tinted, past the edges",
         {-50, 30, 420, 390},
         0,
         Color::Hex(0x6FC2B4, 0.9f),
         FillMethod::None,
         1.0f,
         false},
        {"filled", {0, 0, 400, 400}, 0, Color::White(), FillMethod::Radial360, 1.0f, false},
        {"rows that cannot be read",
         {0, 0, 400, 400},
         0,
         Color::White(),
         FillMethod::None,
         1.0f,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int wholeReads = 0;
        int rowReads = 0;
        int mostRows = 0;
        const auto picture = std::make_shared<Bitmap>(
            Bitmap::Deferred(original->width(), original->height(), [&]() -> std::optional<Bitmap> {
                ++wholeReads;
                return *original;
            }));
        picture->SetRowReader([&, fail = c.rowsFail](int first, int count, Pixel* out) {
            ++rowReads;
            mostRows = std::max(mostRows, count);
            if (fail) {
                return false;
            }
            std::copy_n(
                original->row(first),
                static_cast<std::size_t>(count) * static_cast<std::size_t>(original->width()), out);
            return true;
        });
        const auto scene = [&](const std::shared_ptr<Bitmap>& backdrop, int t) {
            DrawList list;
            DrawImage image;
            image.sprite = Sprite::Whole(backdrop);
            image.rect = c.rect;
            image.rotation = c.rotation;
            image.tint = c.tint;
            image.fill = c.fill;
            image.fillAmount = 0.7f;
            list.Add(image);
            DrawImage mover;  // redraws a piece of the picture's pixels every frame
            mover.rect = {static_cast<float>(40 + t * 9), static_cast<float>(300 - t * 7), 30, 30};
            mover.tint = Color::Hex(0xFF4020, 0.6f);
            list.Add(mover);
            return list;
        };
        IncrementalRenderer incremental;
        SoftwareRenderer reference;
        for (int t = 0; t < IncrementalRenderer::kLayerSettleFrames + 6; ++t) {
            incremental.Render(scene(picture, t), {400, 400}, c.scale);
            ASSERT_EQ(Differences(incremental.frame(),
                                  reference.RenderFrame(scene(original, t), {400, 400}, c.scale)),
                      0)
                << "frame " << t;
        }
        EXPECT_GT(rowReads, 0);
        if (c.rowsFail) {
            EXPECT_EQ(rowReads, 1);  // the reader is not asked again
            EXPECT_EQ(wholeReads, 1);
            continue;
        }
        EXPECT_EQ(wholeReads, 0);
        EXPECT_FALSE(picture->resident());
        EXPECT_LT(mostRows, original->height() / 2);
    }
}

// A change of scale or of clear colour, or Invalidate, redraws the whole frame.
TEST_F(Incremental, NewSizeOrInvalidateRedrawsEverything) {
    IncrementalRenderer incremental(fonts_);
    const DrawList list = Scene(3);
    EXPECT_EQ(incremental.Render(list, {240, 320}, 1.0f).size(), 1u);
    EXPECT_TRUE(incremental.Render(list, {240, 320}, 1.0f).empty());
    const auto resized = incremental.Render(list, {240, 320}, 0.5f);
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0], (PixelRect{0, 0, 120, 160}));
    incremental.Invalidate();
    EXPECT_EQ(incremental.Render(list, {240, 320}, 0.5f).size(), 1u);
    const auto recoloured = incremental.Render(list, {240, 320}, 0.5f, Color::Hex(0x203040));
    ASSERT_EQ(recoloured.size(), 1u);
    SoftwareRenderer reference(fonts_);
    EXPECT_EQ(Differences(incremental.frame(),
                          reference.RenderFrame(list, {240, 320}, 0.5f, Color::Hex(0x203040))),
              0);
}

}  // namespace
}  // namespace engine
