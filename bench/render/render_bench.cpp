/*
 * Times the software renderer on a synthetic game screen. Small bitmaps are painted once in code,
 * Frame arranges them with text into a draw list in 720 x 1280 design units, and the frame
 * benchmarks render that list repeatedly at a scale given as a percentage. Setup and one first
 * render stay ahead of the timed loop, so neither building the list nor filling caches is measured
 * there. Two further benchmarks time the painting of a picture and the rendering of new text on
 * their own.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/font_set.hpp"
#include "engine/render/painter.hpp"
#include "engine/render/software_renderer.hpp"

namespace engine {
namespace {

std::shared_ptr<Bitmap> Creature() {
    auto bm = std::make_shared<Bitmap>(256, 256);
    Painter p(*bm);
    Path body;
    body.AddCircle({128, 140}, 90);
    // The shadow goes first so that the body, filled from the same path, covers all but the part
    // shifted 8 pixels down.
    p.DropShadow(body, {0, 8}, 16, Color::Hex(0x000000, 0.5f));
    p.Fill(body, Paint::Radial({100, 110}, 120, Color::Hex(0xFFD27F), Color::Hex(0xE08A1E)));
    p.FillCircle({95, 120}, 18, Paint::Solid(Color::White()));
    p.FillCircle({161, 120}, 18, Paint::Solid(Color::White()));
    p.FillCircle({99, 124}, 9, Paint::Solid(Color::Black()));
    p.FillCircle({157, 124}, 9, Paint::Solid(Color::Black()));
    const Vec2 smile[] = {{95, 175}, {115, 188}, {141, 188}, {161, 175}};
    p.StrokePolyline(smile, 6, Paint::Solid(Color::Hex(0x7A3B00)));
    return bm;
}

std::shared_ptr<Bitmap> Panel() {
    auto bm = std::make_shared<Bitmap>(64, 64);
    Painter p(*bm);
    p.FillRoundedRect({0, 0, 64, 64}, 16, Paint::Solid(Color::Hex(0xFFFFFF)));
    // Inset by 4 on each side, with the corner radius cut from 16 to 12 as well, so the white rim
    // keeps an even width round the corners.
    p.FillRoundedRect({4, 4, 56, 56}, 12, Paint::Solid(Color::Hex(0x2050A0)));
    return bm;
}

// A backdrop of the design size: a vertical gradient over the whole window.
std::shared_ptr<Bitmap> Backdrop() {
    auto background = std::make_shared<Bitmap>(720, 1280);
    Painter p(*background);
    // Radius 0 and two opaque colours leave no see-through pixel, which BM_CoveredFrame needs when
    // it reuses this picture as its cover.
    p.FillRoundedRect({0, 0, 720, 1280}, 0,
                      Paint::Linear({0, 0}, {0, 1280}, Color::Hex(0x7EC8E3), Color::Hex(0x2E6883)));
    return background;
}

// A board-like frame: a full-screen background, 25 slot panels with a creature each, 9 rotated
// icons, 20 labels (cached after the first frame).
DrawList Frame(const std::shared_ptr<Bitmap>& creature, const std::shared_ptr<Bitmap>& panel,
               const std::shared_ptr<Bitmap>& background) {
    DrawList list;
    DrawImage bg;
    bg.sprite = Sprite::Whole(background);
    bg.rect = {0, 0, 720, 1280};
    list.Add(bg);
    for (int i = 0; i < 25; ++i) {
        // Five columns at a step of 134 leave gaps of 8 between the 126-wide slots; i = 7 is
        // column 2, row 1, at (298, 434).
        const float x = 30.0f + static_cast<float>(i % 5) * 134.0f;
        const float y = 300.0f + static_cast<float>(i / 5) * 134.0f;
        DrawImage slot;
        // The 20-pixel borders enclose the 16-pixel rounded corners, so growing from 64 to 126
        // stretches only straight edges and flat middle.
        slot.sprite = Sprite::Whole(panel, "slot", {20, 20, 20, 20});
        slot.sliced = true;
        slot.rect = {x, y, 126, 126};
        list.Add(slot);
        DrawImage piece;
        piece.sprite = Sprite::Whole(creature, "creature");
        piece.rect = {x + 8, y + 8, 110, 110};
        // Greys four of the 25 creatures: 0, 7, 14 and 21.
        piece.grey = i % 7 == 0;
        list.Add(piece);
    }
    for (int i = 0; i < 9; ++i) {
        DrawImage icon;
        icon.sprite = Sprite::Whole(creature, "icon");
        icon.rect = {40.0f + static_cast<float>(i) * 72.0f, 1100, 64, 64};
        icon.rotation = static_cast<float>(i) * 10.0f;
        // Icons 0, 3 and 6 take the radial fill, so the frame mixes filled and plain rotated
        // pictures.
        icon.fill = i % 3 == 0 ? FillMethod::Radial360 : FillMethod::None;
        icon.fillAmount = 0.6f;
        list.Add(icon);
    }
    for (int i = 0; i < 20; ++i) {
        DrawText t;
        // Even labels are all different, from Lv.1 to Lv.19, while the ten odd ones share one
        // string.
        t.text = i % 2 == 0 ? "Lv." + std::to_string(i + 1) : "12.3K coins";
        t.fontSize = 26;
        t.rect = {10.0f + static_cast<float>(i % 4) * 175.0f,
                  40.0f + static_cast<float>(i / 4) * 50.0f, 170, 44};
        t.hAlign = HAlign::Center;
        t.vAlign = VAlign::Middle;
        t.outline = i % 4 == 0 ? std::optional<TextOutline>(TextOutline{}) : std::nullopt;
        list.Add(t);
    }
    return list;
}

void BM_FullFrame(benchmark::State& state) {
    // The argument is a percentage: 63 gives 0.63 and, with fractions dropped, a 453 x 806 frame.
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    auto fonts = FontSet::Create();
    auto background = Backdrop();
    const DrawList list = Frame(Creature(), Panel(), background);
    // Takes a raw pointer, so fonts is declared earlier and is destroyed after the renderer.
    SoftwareRenderer renderer(fonts.get());
    Bitmap frame(static_cast<int>(720 * scale), static_cast<int>(1280 * scale));
    renderer.Render(list, frame, scale);  // warms the text cache and the half-size chains
    for (auto _ : state) {
        renderer.Render(list, frame, scale);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["commands"] = static_cast<double>(list.size());
}
BENCHMARK(BM_FullFrame)->Arg(100)->Arg(63)->Unit(benchmark::kMillisecond);

// The launch page's frame: the board frame above under a cover over the whole window (an
// opaque picture of the design size, tinted), which hides the board: what is drawn is the cover
// scaled to the window.
void BM_CoveredFrame(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    auto fonts = FontSet::Create();
    auto background = Backdrop();
    DrawList list = Frame(Creature(), Panel(), background);
    DrawImage cover;
    cover.sprite = Sprite::Whole(background);
    cover.rect = {0, 0, 720, 1280};
    cover.tint = Color::Hex(0x6FC2B4);
    // Added last, as command 81, so that it lies over the other 80.
    list.Add(cover);
    SoftwareRenderer renderer(fonts.get());
    Bitmap frame(static_cast<int>(720 * scale), static_cast<int>(1280 * scale));
    renderer.Render(list, frame, scale);
    for (auto _ : state) {
        renderer.Render(list, frame, scale);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_CoveredFrame)->Arg(100)->Arg(63)->Unit(benchmark::kMillisecond);

void BM_PaintCreature(benchmark::State& state) {
    for (auto _ : state) {
        auto bm = Creature();
        benchmark::DoNotOptimize(bm->data());
    }
}
BENCHMARK(BM_PaintCreature)->Unit(benchmark::kMillisecond);

void BM_TextUncached(benchmark::State& state) {
    auto fonts = FontSet::Create();
    int i = 0;
    for (auto _ : state) {
        TextRequest r;
        // The rising number makes each string new within a run, so no earlier result can be
        // reused; building the string is timed too.
        r.text = "Coins " + std::to_string(i++);
        r.pixelSize = 26;
        benchmark::DoNotOptimize(fonts->Render(r));
    }
}
BENCHMARK(BM_TextUncached)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
