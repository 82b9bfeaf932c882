#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/font_set.hpp"
#include "engine/render/incremental_renderer.hpp"

namespace engine {

class Window;

// How the runtime shows its frames: one draw list per frame, handed to a backend. Two backends
// exist: the software rasterizer (the reference, which also draws headless runs and screenshots;
// in a window it redraws only what changed) and the GPU path on SDL_Renderer (cached textures,
// geometry per draw). Main thread only.
class FrameRenderer {
  public:
    virtual ~FrameRenderer() = default;

    // What the log's start line names: "software", "gpu (opengl)", ...
    [[nodiscard]] virtual std::string name() const = 0;
    // Draws `list` (design coordinates of a designSize screen; texts with `fonts`, skipped while
    // null) and shows it. A frame whose list equals the previous one shows nothing new.
    virtual void DrawFrame(const DrawList& list, Vec2 designSize, FontSet* fonts) = 0;
};

// Which backend the window uses: the GPU path where SDL offers an accelerated renderer (auto),
// the GPU path by request, or the software rasterizer.
enum class RendererChoice { Auto, Gpu, Software };
// "auto", "gpu", "software"; nothing for any other text.
[[nodiscard]] std::optional<RendererChoice> ParseRendererChoice(std::string_view text);
[[nodiscard]] std::string_view RendererChoiceName(RendererChoice choice);

// The software backend in a window: frames drawn at the letterbox's scale by an
// IncrementalRenderer; only the changed rectangles are uploaded, and a frame without changes
// presents nothing.
class SoftwareWindowRenderer final : public FrameRenderer {
  public:
    // `window` is observed and must outlive this renderer.
    explicit SoftwareWindowRenderer(Window& window) : window_(window) {}

    [[nodiscard]] std::string name() const override { return "software"; }
    void DrawFrame(const DrawList& list, Vec2 designSize, FontSet* fonts) override;

  private:
    Window& window_;
    IncrementalRenderer renderer_;
};

// The backend for `window` as `choice` asks: the GPU path when the window's SDL renderer is
// accelerated and supports what the path needs (a request for it that cannot be met logs why
// and falls back to software), else the software one.
[[nodiscard]] std::unique_ptr<FrameRenderer> CreateWindowRenderer(Window& window,
                                                                  RendererChoice choice);

}  // namespace engine
