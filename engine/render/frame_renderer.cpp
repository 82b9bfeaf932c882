/*
 * Chooses the backend that shows a window's frames and runs the software one. ParseRendererChoice
 * turns a setting's text into a choice, CreateWindowRenderer turns that choice into a renderer,
 * and each frame then goes through DrawFrame. The software path sizes the window first, renders
 * the list at the window's scale and hands the frame over with its changed areas.
 */
#include "engine/render/frame_renderer.hpp"

#include "engine/log/log.hpp"
#include "engine/render/gpu_renderer.hpp"
#include "engine/render/window.hpp"

namespace engine {

namespace {
// Background colour behind the scene's graphics (what shows where nothing is drawn).
constexpr Color kClearColor = Color::Black();
}  // namespace

std::optional<RendererChoice> ParseRendererChoice(std::string_view text) {
    if (text == "auto") {
        return RendererChoice::Auto;
    }
    if (text == "gpu") {
        return RendererChoice::Gpu;
    }
    if (text == "software") {
        return RendererChoice::Software;
    }
    return std::nullopt;
}

std::string_view RendererChoiceName(RendererChoice choice) {
    switch (choice) {
        case RendererChoice::Auto:
            return "auto";
        case RendererChoice::Gpu:
            return "gpu";
        case RendererChoice::Software:
            return "software";
    }
    // Reached only by a value outside the enumerators.
    return "auto";
}

void SoftwareWindowRenderer::DrawFrame(const DrawList& list, Vec2 designSize, FontSet* fonts) {
    renderer_.SetFonts(fonts);
    window_.SetDesignSize(designSize);
    window_.RefreshSize();
    float scale = window_.PreferredRenderScale();
    // Written as a negation so that NaN is caught too; `scale <= 0` would let it through.
    if (!(scale > 0.0f)) {
        scale = 1.0f;
    }
    const auto changed = renderer_.Render(list, designSize, scale, kClearColor);
    window_.Present(renderer_.frame(), changed);
}

std::unique_ptr<FrameRenderer> CreateWindowRenderer(Window& window, RendererChoice choice) {
    if (choice != RendererChoice::Software) {
        std::string why;
        if (window.accelerated()) {
            if (auto gpu = GpuRenderer::Create(window, &why)) {
                return gpu;
            }
        } else {
            why = "SDL offers no accelerated renderer here";
        }
        // Auto falls back silently, as software is a normal result there; only an explicit request
        // warns, with the reason from whichever step failed.
        if (choice == RendererChoice::Gpu) {
            log::Warn("Renderer: the gpu renderer is not available (" + why +
                      "), using the software one");
        }
    }
    return std::make_unique<SoftwareWindowRenderer>(window);
}

}  // namespace engine
