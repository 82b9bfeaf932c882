/*
 * Renders one large bitmap for looking over the art: a ten-column grid of creatures with their
 * level numbers, then four boxes, the gift box and the named pictures, and last the background
 * shrunk into the lower right corner. A Painter and the Blit helper write into the same sheet by
 * turns, so what comes later covers what came before. The sheet's size is worked out first from
 * the cell size and the counts, and the later positions rely on the same numbers.
 */
#include <algorithm>
#include <string>

#include "engine/render/painter.hpp"
#include "game/art/art.hpp"
#include "game/art/art_util.hpp"

namespace wumble {

namespace {

// Copies `src` into `dst` at (x, y), blended source-over (both premultiplied).
void Blit(engine::Bitmap& dst, const engine::Bitmap& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.height()) {
            continue;
        }
        for (int sx = 0; sx < src.width(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.width()) {
                continue;
            }
            const engine::Pixel s = src.at(sx, sy);
            engine::Pixel& d = dst.at(dx, dy);
            const int inv = 255 - s.a;
            // Adds the source to what its alpha leaves of the destination; the 127 rounds to
            // nearest. With sc 128, alpha 128 and dc 255 this is 128 + (255 * 127 + 127) / 255 =
            // 255. The cap keeps a larger sum from wrapping around in the byte.
            auto mix = [inv](std::uint8_t sc, std::uint8_t dc) {
                return static_cast<std::uint8_t>(std::min(255, sc + (dc * inv + 127) / 255));
            };
            d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), mix(s.a, d.a)};
        }
    }
}

}  // namespace

engine::Bitmap DrawContactSheet(int creatureSizePx) {
    const int cell = std::max(creatureSizePx, 32);
    const int label = cell / 6;
    const int cols = 10;
    const int creatureRows = (kMaxCreatureLevel + cols - 1) / cols;
    const auto& ui = UiNames();
    const int smallCell = cell;
    const int uiCols = cols;
    // The 5 counts the four boxes and the gift box placed before the named pictures, and adding
    // uiCols - 1 rounds up to whole rows: 20 names give (20 + 5 + 9) / 10 = 3 rows.
    const int uiRows = static_cast<int>((ui.size() + 5 + static_cast<std::size_t>(uiCols) - 1) /
                                        static_cast<std::size_t>(uiCols));
    const int width = cols * cell;
    const int height = creatureRows * (cell + label) + uiRows * smallCell + cell * 2;
    engine::Bitmap sheet(width, height);
    engine::Painter p(sheet);
    p.Clear(engine::Color::Hex(0xEEF4EE));
    for (int level = kMinCreatureLevel; level <= kMaxCreatureLevel; ++level) {
        const int i = level - 1;
        const int x = (i % cols) * cell;
        const int y = (i / cols) * (cell + label);
        // Adding the row number shifts the shading by one cell per row. With an even column count,
        // i alone would give vertical stripes instead of a checkerboard.
        if ((i + i / cols) % 2 == 0) {
            p.FillRoundedRect({static_cast<float>(x), static_cast<float>(y),
                               static_cast<float>(cell), static_cast<float>(cell + label)},
                              0, engine::Paint::Solid(engine::Color::Hex(0xE0EAE2)));
        }
        Blit(sheet, DrawCreature(level, cell), x, y);
        const std::string text = std::to_string(level);
        const float h = static_cast<float>(label) * 0.7f;
        const float w = art::DigitsWidth(text, h);
        art::DrawDigits(p, text,
                        {static_cast<float>(x) + (static_cast<float>(cell) - w) * 0.5f,
                         static_cast<float>(y + cell) + static_cast<float>(label) * 0.4f},
                        h, std::max(1.5f, h * 0.16f), engine::Color::Hex(0x334455));
    }
    int slot = 0;
    const int top = creatureRows * (cell + label);
    auto place = [&](const engine::Bitmap& bm) {
        const int x = (slot % uiCols) * smallCell;
        const int y = top + (slot / uiCols) * smallCell;
        // fit inside the cell by sampling every n-th pixel of large pictures
        if (bm.width() <= smallCell && bm.height() <= smallCell) {
            Blit(sheet, bm, x + (smallCell - bm.width()) / 2, y + (smallCell - bm.height()) / 2);
        } else {
            // Rounded up so that the larger side fits: 500 pixels in a cell of 128 give (500 +
            // 127) / 128 = 4, and the copy is 125 pixels long.
            const int step = (std::max(bm.width(), bm.height()) + smallCell - 1) / smallCell;
            engine::Bitmap small(bm.width() / step, bm.height() / step);
            for (int yy = 0; yy < small.height(); ++yy) {
                for (int xx = 0; xx < small.width(); ++xx) {
                    small.at(xx, yy) = bm.at(xx * step, yy * step);
                }
            }
            Blit(sheet, small, x + (smallCell - small.width()) / 2, y);
        }
        ++slot;
    };
    for (int type = 0; type < 4; ++type) {
        place(DrawBox(type, cell));
    }
    place(DrawGiftBox(cell));
    for (const auto name : ui) {
        if (name == "main_background") {
            continue;
        }
        place(DrawUi(name, 1.0f).bitmap);
    }
    // the background, shrunk, in the lower right
    const engine::Bitmap bg = DrawUi("main_background", 1.0f).bitmap;
    // The lower bound of 1 prevents a division by zero when the background is shorter than two
    // cells.
    const int step = std::max(1, bg.height() / (cell * 2));
    engine::Bitmap small(bg.width() / step, bg.height() / step);
    for (int yy = 0; yy < small.height(); ++yy) {
        for (int xx = 0; xx < small.width(); ++xx) {
            small.at(xx, yy) = bg.at(xx * step, yy * step);
        }
    }
    Blit(sheet, small, width - small.width() - 4, height - small.height() - 2);
    return sheet;
}

}  // namespace wumble
