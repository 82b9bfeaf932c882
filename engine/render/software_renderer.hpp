#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/font_set.hpp"

namespace engine {

// The one rasteriser of the game: it draws a DrawList into a Bitmap. The window shows its
// frames and screenshots write them as PNG, so both show the same pixels.
//
// `scale` maps design units to target pixels (a design point p lands on pixel p * scale); the
// target is usually designSize * scale. Sprites are sampled bilinearly (from a half-size chain
// when drawn much smaller than their pixels); coverage at the edges of rotated, scaled and
// partly filled images is anti-aliased; an axis-aligned rectangle on whole pixels covers
// exactly its pixels. Main thread only.
// A copy at half the size (each pixel the rounded mean of a 2 x 2 block), the next level of the
// chain that sprites drawn much smaller than their pixels are sampled from.
[[nodiscard]] Bitmap HalfSize(const Bitmap& source);
// The level of that chain a part of `part` pixels, drawn on a local rectangle of width x height
// placed by `toPixel`, is sampled from (0: the bitmap itself; unsliced draws only).
[[nodiscard]] int HalfSizeLevel(const PixelRect& part, const Affine2& toPixel, float width,
                                float height);

// Where a text lands in target pixels: its rasterised image and either the whole pixel of the
// image's top-left corner (axis-aligned texts) or the map from image pixels to target pixels.
struct TextPlacement {
    std::shared_ptr<const TextImage> image;  // null: the text draws nothing
    bool transformed = false;
    struct {
        int x = 0;
        int y = 0;
    } origin;
    Affine2 toPixel{};
};

class SoftwareRenderer {
  public:
    // `fonts` is observed (texts are skipped while it is null) and must outlive its use here.
    explicit SoftwareRenderer(FontSet* fonts = nullptr) : fonts_(fonts) {}

    void SetFonts(FontSet* fonts) { fonts_ = fonts; }
    [[nodiscard]] FontSet* fonts() const { return fonts_; }

    // Draws the list over `target`, first filling it with `clear` when given.
    void Render(const DrawList& list, Bitmap& target, float scale = 1.0f,
                std::optional<Color> clear = Color::Black());
    // A new frame of designSize * scale pixels (rounded), cleared to `clear`.
    [[nodiscard]] Bitmap RenderFrame(const DrawList& list, Vec2 designSize, float scale = 1.0f,
                                     Color clear = Color::Black());

    // Draws the commands of the list from index `first` on over `target` (no clear), changing
    // only the pixels inside `region`; every pixel there gets exactly the value a whole Render of
    // the list over the same pixels gives it. Clip commands before `first` still apply.
    // Commands from index `end` on are left out.
    // What a later command hides wholly is not drawn: an unrotated image whose every pixel over
    // the region comes out opaque (an opaque picture or a plain quad, under a tint of full alpha,
    // unfilled, reaching past the region on every side under a clip that holds it) is drawn over
    // the target as it is, so the commands before it are skipped and their pictures not read.
    void RenderRegion(const DrawList& list, Bitmap& target, float scale, const PixelRect& region,
                      std::size_t first = 0, std::size_t end = SIZE_MAX);

    // The pixels a command may change when drawn under `clip` (empty for clip commands and for
    // what draws nothing). Texts are laid out (through the font set's cache) to know their size.
    [[nodiscard]] PixelRect Bounds(const DrawCommand& command, float scale, const PixelRect& clip);
    // The clip in force inside a PushClip below the clip `top`, as Render resolves it.
    [[nodiscard]] static PixelRect PushedClip(const PixelRect& top, const PushClip& push,
                                              float scale);
    // Where a text lands (shared with other backends, so that texts sit on the same pixels).
    [[nodiscard]] TextPlacement PlaceText(const DrawText& text, float scale);

    // Whether a large picture that is put away and can be read by rows (kRowReadPixelBytes or
    // more; unsliced draws) is drawn band by band from the rows each band samples instead of
    // being restored whole, so that it never takes its whole size in memory; the pixels are the
    // same. For a renderer that draws pieces of frames (the window's software path); off by
    // default, since a renderer of whole frames would read the rows again for every frame.
    void SetReadsRows(bool on) { readsRows_ = on; }

    // Draws one command outside a list (no clip beyond the target).
    void Draw(const DrawImage& image, Bitmap& target, float scale = 1.0f);
    void Draw(const DrawText& text, Bitmap& target, float scale = 1.0f);

  private:
    // The reference box (the clip of a whole draw) and the paint box inside it.
    struct Clip {
        int x0, y0, x1, y1;
        int px0, py0, px1, py1;
    };
    std::shared_ptr<const TextImage> LayoutText(const DrawText& text, float scale,
                                                Vec2& blockOffset);
    void DrawImageClipped(const DrawImage& image, Bitmap& target, float scale, const Clip& clip);
    void DrawTextClipped(const DrawText& text, Bitmap& target, float scale, const Clip& clip);
    // The chain of half-size copies of a sprite's bitmap; level 0 is the bitmap itself.
    const std::vector<Bitmap>& MipChain(const std::shared_ptr<const Bitmap>& bitmap);
    // The index of the last command in [first, end) that hides every pixel of `paint` (see
    // RenderRegion), else `first`.
    std::size_t FirstShown(std::span<const DrawCommand> commands, float scale,
                           const PixelRect& whole, const PixelRect& paint, std::size_t first,
                           std::size_t end);
    // Whether every pixel of the bitmap has full alpha; worked out once per bitmap (bitmaps a
    // sprite refers to never change). A put-away picture is read for it and put away again
    // unless `staysRead` (its draw is about to read it); one drawn by rows is read by rows.
    bool Opaque(const std::shared_ptr<const Bitmap>& bitmap, bool staysRead);
    // Whether a draw of the picture at its own size reads it by rows (see SetReadsRows).
    [[nodiscard]] bool DrawnByRows(const Bitmap& bitmap) const;

    FontSet* fonts_ = nullptr;
    bool warnedNoFonts_ = false;
    bool readsRows_ = false;
    std::vector<PixelRect> clipStack_;
    TextRequest textRequest_;  // reused, so that a steady frame's lookups keep their buffer
    struct MipEntry {
        std::weak_ptr<const Bitmap> owner;
        std::vector<Bitmap> levels;  // levels[0] empty: the source itself is level 0
    };
    std::unordered_map<const Bitmap*, MipEntry> mips_;
    struct OpaqueEntry {
        std::weak_ptr<const Bitmap> owner;
        bool opaque = false;
    };
    std::unordered_map<const Bitmap*, OpaqueEntry> opaque_;
    // Commands in [first, end) that may hide the paint region, but for their picture's alpha.
    std::vector<std::size_t> coverCandidates_;
};

}  // namespace engine
