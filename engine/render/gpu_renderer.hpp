#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/render/software_renderer.hpp"

struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class Window;

// The GPU backend: draws each frame's list through the window's accelerated SDL_Renderer with
// SDL_RenderGeometry, in output pixels inside the letterbox.
//
// - Every immutable picture gets one texture, created at its first draw and kept while its
//   bitmap lives (keyed on the bitmap itself, however it was made); a grey draw uses a grey copy
//   of the picture, also made once.
// - Pixels are premultiplied, as the software path's: textures hold premultiplied pixels and
//   blend with a custom mode (one, one minus source alpha). A tint is the vertex colour.
// - Horizontal and vertical fills cut the quad; a radial fill is a fan around the centre; a
//   9-slice is nine quads; clip commands become clip rectangles.
// - Texts are the font set's cached string pictures (coverage masks) as textures, placed on the
//   pixels the software path places them; their outline is a second texture below.
// - Consecutive draws of one texture under one clip go to SDL as one batch.
//
// It does not anti-alias the edges of rotated quads and samples sprites drawn much smaller than
// their pixels from a half-size chain only as deep as the software path's (see the comparison
// test for how far the two may differ). Main thread only.
class GpuRenderer final : public FrameRenderer {
  public:
    // Nullptr, with the reason in `why`, when the window's renderer cannot blend premultiplied
    // pixels or draw geometry.
    static std::unique_ptr<GpuRenderer> Create(Window& window, std::string* why = nullptr);
    GpuRenderer(const GpuRenderer&) = delete;
    GpuRenderer& operator=(const GpuRenderer&) = delete;
    ~GpuRenderer() override;

    [[nodiscard]] std::string name() const override;
    void DrawFrame(const DrawList& list, Vec2 designSize, FontSet* fonts) override;

    // Draws the list into the window's back buffer without presenting it; DrawFrame is this
    // followed by the present.
    void Draw(const DrawList& list, Vec2 designSize, FontSet* fonts);
    // The letterbox's pixels of the back buffer (opaque), read back after Draw.
    [[nodiscard]] Bitmap ReadPixels() const;

    // Textures held for pictures and for texts.
    [[nodiscard]] std::size_t pictureTextures() const { return pictures_.size(); }
    [[nodiscard]] std::size_t textTextures() const { return texts_.size(); }

  private:
    explicit GpuRenderer(Window& window);

    struct PictureKey {
        const Bitmap* bitmap;
        int level;  // of the half-size chain
        bool grey;
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };
    struct PictureKeyHash {
        std::size_t operator()(const PictureKey& k) const;
    };
    struct Picture {
        std::weak_ptr<const Bitmap> owner;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    struct TextTextures {
        std::weak_ptr<const TextImage> owner;
        SDL_Texture* fill = nullptr;
        SDL_Texture* outline = nullptr;
        std::uint64_t lastFrame = 0;
    };

    const Picture* PictureFor(const std::shared_ptr<const Bitmap>& bitmap, int level, bool grey);
    const TextTextures* TextFor(const std::shared_ptr<const TextImage>& image);
    SDL_Texture* MaskTexture(const std::vector<std::uint8_t>& mask, int width, int height);
    void DrawImage_(const DrawImage& image);
    void DrawText_(const DrawText& text);
    void Batch(SDL_Texture* texture);
    void Flush();
    void SetClip(const PixelRect& clip);
    void Sweep();

    Window& window_;
    int blendMode_ = 0;        // SDL_BlendMode of premultiplied "source over"
    SoftwareRenderer placer_;  // lays texts out exactly as the software path does
    std::unordered_map<PictureKey, Picture, PictureKeyHash> pictures_;
    std::unordered_map<const TextImage*, TextTextures> texts_;
    std::vector<Bitmap> scratchChain_;
    std::vector<std::uint32_t> scratch_;

    // The frame being drawn.
    float scale_ = 1.0f;
    Vec2 offset_{};  // the letterbox's corner in output pixels
    PixelRect box_{};
    std::vector<PixelRect> clips_;
    PixelRect appliedClip_{};
    SDL_Texture* batchTexture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::uint64_t frame_ = 0;

    // What was presented last, so that an unchanged frame presents nothing.
    std::vector<DrawCommand> previous_;
    std::size_t previousCount_ = 0;
    PixelRect previousBox_{};
    bool presented_ = false;
};

}  // namespace engine
