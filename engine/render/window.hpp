#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/bitmap.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// Where the design area sits inside an output of outputWidth x outputHeight pixels: as large as
// fits with the design's aspect ratio kept, centred, black bars on the other sides.
struct Letterbox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float scale = 0.0f;  // output pixels per design unit

    // A point of the output (pixels) in design units; points on the bars map outside the design
    // area (below 0 or beyond its size).
    [[nodiscard]] Vec2 ToDesign(Vec2 outputPoint) const;
};
[[nodiscard]] Letterbox ComputeLetterbox(int outputWidth, int outputHeight, Vec2 designSize);

struct WindowOptions {
    int width = 450;  // window size in screen units (not pixels on HiDPI screens)
    int height = 800;
    std::string title = "Wumble";
    Vec2 designSize{720.0f, 1280.0f};
    // Asks SDL for an accelerated renderer (vsync-paced), falling back to the window's own surface
    // when there is none; false goes straight to that surface (no GL driver loaded).
    bool accelerated = true;
};

// The desktop window (SDL2) and its SDL renderer. It shows frames of the software backend: Present
// uploads the frame (or only its changed rectangles) into a streaming texture that SDL scales into
// the letterbox, so the window shows the same pixels as a screenshot; a window opened without
// acceleration has no SDL renderer and copies those rectangles straight into its own surface. The
// GPU backend draws through sdlRenderer() instead. The window is resizable; on HiDPI screens its
// drawable has more pixels than its size in screen units, and mouse positions (screen units) are
// mapped through that ratio.
class Window {
  public:
    // Opens the window; nullptr with the reason in `error` when there is no display (or SDL's
    // video cannot start).
    static std::unique_ptr<Window> Create(const WindowOptions& options,
                                          std::string* error = nullptr);

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Shows a frame of any size, scaled into the letterbox.
    void Present(const Bitmap& frame);
    // Shows a frame of which only `changed` differs from the frame presented last: only those
    // rectangles are uploaded, and with none nothing is presented at all, unless the window needs
    // a whole picture again (first frame, new size, exposed).
    void Present(const Bitmap& frame, std::span<const PixelRect> changed);

    // The window lost its picture (exposed after being covered): the next frame is shown whole.
    void RequestRepaint() { repaint_ = true; }
    // Whether a repaint was asked for since the last call (and clears the request).
    [[nodiscard]] bool TakeRepaintRequest() {
        const bool asked = repaint_;
        repaint_ = false;
        return asked;
    }

    // The SDL renderer (accelerated) and SDL's name for it ("opengl", "opengles2", ...); a window
    // without acceleration has none (nullptr) and is named "software".
    [[nodiscard]] bool accelerated() const { return accelerated_; }
    [[nodiscard]] std::string rendererName() const;
    [[nodiscard]] SDL_Renderer* sdlRenderer() const { return renderer_; }

    [[nodiscard]] Vec2 designSize() const { return designSize_; }
    void SetDesignSize(Vec2 size);

    // Re-reads the window and drawable sizes (after a resize event).
    void RefreshSize();
    [[nodiscard]] int width() const { return width_; }  // screen units
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] int outputWidth() const { return outputWidth_; }  // pixels
    [[nodiscard]] int outputHeight() const { return outputHeight_; }

    // The letterbox in drawable pixels, and in window (screen-unit) coordinates.
    [[nodiscard]] Letterbox letterbox() const;
    [[nodiscard]] Rect letterboxInWindow() const;
    // A window point (screen units, as mouse events give them) in design units.
    [[nodiscard]] Vec2 WindowToDesign(Vec2 windowPoint) const;
    // A point in 0..1 of the window (as touch events give them) in design units.
    [[nodiscard]] Vec2 NormalizedToDesign(Vec2 normalized) const;
    // The renderer scale at which a frame fills the letterbox pixel for pixel (sharp on HiDPI).
    [[nodiscard]] float PreferredRenderScale() const { return letterbox().scale; }

    [[nodiscard]] std::uint32_t id() const;
    [[nodiscard]] SDL_Window* native() const { return window_; }

  private:
    Window() = default;
    // The software path without an SDL renderer: blits the frame (or its changed rectangles)
    // into the window's surface and sends only those rectangles to the display.
    void PresentToSurface(const Bitmap& frame, std::span<const PixelRect> changed,
                          const Letterbox& box, bool whole);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window surface presented into last (observed)
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    Vec2 designSize_{720.0f, 1280.0f};
    bool videoStarted_ = false;
    bool accelerated_ = false;
    bool repaint_ = true;
    Letterbox shown_{};  // the letterbox of the frame presented last
};

}  // namespace engine
