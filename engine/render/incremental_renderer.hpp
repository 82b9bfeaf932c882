#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/color.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/software_renderer.hpp"

namespace engine {

// The software path of the window: keeps one frame and brings it up to each new draw list by
// redrawing only the pixels that changed, with exactly the pixels a whole draw gives.
//
// Each frame's commands are matched against the previous frame's in order (equal content under
// the same clip; commands may appear, go or change). The bounds of every command without a match,
// in either frame, are the changed area; it is gathered into at most kMaxDirtyRects rectangles,
// and those are redrawn from the commands that touch them, clipped to them. A pixel outside them
// is covered by the same commands in the same order in both frames, so it keeps its value.
//
// The leading commands that stay the same (the backdrop, the board's frame, the top bar's panel)
// are drawn once into a static layer; a redraw starts from a copy of that layer and draws only the
// commands after it. The layer grows to the longest prefix that held still for
// kLayerSettleFrames frames, and is dropped as soon as a command in it changes.
//
// Memory: the pictures that only the layer shows and that can be read again (baked files) are put
// away while the layer holds them; a redraw that needs them again (the layer dropped, a new size)
// reads them back. The first layer is drawn into the frame's buffer and the frame made again over
// it, and a dropped layer is freed, so the frame, the layer and those pictures are never held all
// at once. A large picture that can be read by rows (the backdrop) is drawn from the rows each
// redraw needs and never made whole (SoftwareRenderer::SetReadsRows).
class IncrementalRenderer {
  public:
    static constexpr std::size_t kMaxDirtyRects = 8;
    static constexpr int kLayerSettleFrames = 30;
    // Changed areas closer than this (pixels) are redrawn as one.
    static constexpr int kMergeGap = 16;

    // `fonts` is observed (texts are skipped while it is null).
    explicit IncrementalRenderer(FontSet* fonts = nullptr) : renderer_(fonts) {
        renderer_.SetReadsRows(true);
    }

    void SetFonts(FontSet* fonts);

    // Brings frame() to the picture of `list` drawn at `scale` (target designSize * scale pixels,
    // rounded) over `clear`. Answers the rectangles whose pixels were redrawn: empty when nothing
    // changed, the whole frame after a change of size, scale or clear colour or Invalidate.
    std::span<const PixelRect> Render(const DrawList& list, Vec2 designSize, float scale = 1.0f,
                                      Color clear = Color::Black());
    [[nodiscard]] const Bitmap& frame() const { return frame_; }
    // The next Render redraws everything.
    void Invalidate() { valid_ = false; }

    // How many leading commands the static layer holds (0: none).
    [[nodiscard]] std::size_t layerCommands() const { return layerCount_; }
    // Pixels of the frame brought up to date by the latest Render (remaking an unchanged frame
    // over a new layer counts only the rectangles that changed).
    [[nodiscard]] std::int64_t redrawnPixels() const { return redrawnPixels_; }

  private:
    struct Entry {
        PixelRect clip;
        PixelRect bounds;
        std::uint64_t hash = 0;
        bool matched = false;
        bool boundsKnown = false;
    };
    void RedrawAll(const DrawList& list);
    void Match(std::span<const DrawCommand> commands);
    void AddDirty(PixelRect rect);
    void MergeDirty();
    void Redraw(const DrawList& list, const PixelRect& rect);
    // Makes the layer hold the first `count` commands; true when the frame was made again over it
    // (it then shows the whole list).
    bool GrowLayer(const DrawList& list, std::size_t count);
    void DropLayer();
    void PutAwayLayerPictures(const DrawList& list);
    const PixelRect& BoundsOf(std::span<const DrawCommand> commands, std::size_t index);
    [[nodiscard]] bool Same(std::span<const DrawCommand> commands, std::size_t cur,
                            std::size_t prev) const;

    SoftwareRenderer renderer_;
    Bitmap frame_;
    Bitmap layer_;
    float scale_ = 0.0f;
    Color clear_ = Color::Black();
    bool valid_ = false;

    std::vector<DrawCommand> previous_;  // the last frame's commands, slots reused
    std::vector<Entry> previousEntries_;
    std::vector<Entry> entries_;
    std::vector<PixelRect> clipStack_;
    std::vector<PixelRect> dirty_;
    std::size_t samePrefix_ = 0;  // leading commands equal to the last frame's at the same place

    std::size_t layerCount_ = 0;
    std::vector<const Bitmap*> layerPictures_;  // scratch of PutAwayLayerPictures
    std::size_t settledPrefix_ = 0;  // shortest same prefix since the layer was last decided
    int settleFrames_ = 0;
    std::int64_t redrawnPixels_ = 0;
};

}  // namespace engine
