#pragma once

#include <memory>
#include <optional>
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

    // Draws one command outside a list (no clip beyond the target).
    void Draw(const DrawImage& image, Bitmap& target, float scale = 1.0f);
    void Draw(const DrawText& text, Bitmap& target, float scale = 1.0f);

  private:
    struct Clip {
        int x0, y0, x1, y1;
    };
    void DrawImageClipped(const DrawImage& image, Bitmap& target, float scale, const Clip& clip);
    void DrawTextClipped(const DrawText& text, Bitmap& target, float scale, const Clip& clip);
    // The chain of half-size copies of a sprite's bitmap; level 0 is the bitmap itself.
    const std::vector<Bitmap>& MipChain(const std::shared_ptr<const Bitmap>& bitmap);

    FontSet* fonts_ = nullptr;
    bool warnedNoFonts_ = false;
    struct MipEntry {
        std::weak_ptr<const Bitmap> owner;
        std::vector<Bitmap> levels;  // levels[0] empty: the source itself is level 0
    };
    std::unordered_map<const Bitmap*, MipEntry> mips_;
};

}  // namespace engine
