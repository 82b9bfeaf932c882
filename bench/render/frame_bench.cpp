// Frames of the busy main scene at 720 x 1280: 24 producing creatures (one slot left free, so the
// box button's countdown fill runs), their coin pop-ups, the rolling coin label.
//
// - BM_SoftwareSteadyFrame: the software path's frame: the draw list built from the scene and
//   brought into the frame by the incremental renderer (the upload of the changed rectangles is
//   left out). The game's own update between frames is not timed.
// - BM_SdlSoftwareCopies: the yardstick: SDL's own software renderer copying, every frame, as
//   many pictures of the same sizes as the draw list holds (one blended texture per command, of
//   its size on screen) into a 720 x 1280 surface.
// - BM_SoftwareUnchangedFrame: a frame in which nothing changed (target: 0.1 ms at most).
// - BM_GpuFrameCpu: the GPU path's CPU time per frame: the draw list, the geometry and its
//   submission to the GL driver (SDL_RenderFlush), without the present (target: 0.5 ms at
//   most); BM_GpuFrameCpuQueued the same up to SDL's command queue. Need a display: DISPLAY,
//   else a virtual one of their own (Xvfb); skipped without.
// - BM_DrawList: building the draw list from the scene, which every path does each frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_hooks.hpp"
#include "app/wumble_app.hpp"
#include "bench/support/board_world.hpp"
#include "engine/console/command_registry.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/font_set.hpp"
#include "engine/render/gpu_renderer.hpp"
#include "engine/render/incremental_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_renderer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/xvfb_display.hpp"

namespace {

constexpr engine::Vec2 kDesign{720, 1280};

class BusyScene {
  public:
    BusyScene() {
        wumble::bench::UseBusyCityStore();
        runtime_ = std::make_unique<engine::Runtime>(wumble::bench::VirtualClockOptions());
        folders_ = {dir_.path() / "data", dir_.path() / "logs", dir_.path() / "cache"};
        hooks_ = app::GameHooks();
        hooks_.buildScene(*runtime_, app::HookContext{options_, folders_, commands_});
        fonts_ = engine::FontSet::Create();
        // Long enough for every creature to be producing and pop-ups to come and go.
        for (int i = 0; i < 600; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    ~BusyScene() {
        hooks_.shutdown();
        runtime_.reset();
        engine::SetPrefStore(nullptr);
    }

    void Step() { runtime_->StepVirtualFrame(); }
    const engine::DrawList& Build() {
        list_.Clear();
        ui_.Build(runtime_->scene(), list_);
        return list_;
    }
    [[nodiscard]] engine::FontSet* fonts() const { return fonts_.get(); }

  private:
    wumble::test::TempDir dir_{"wumble-bench-frame"};
    app::Options options_;
    engine::paths::Folders folders_;
    engine::console::CommandRegistry commands_;
    app::AppHooks hooks_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::FontSet> fonts_;
    engine::UiRenderer ui_;
    engine::DrawList list_;
};

BusyScene& Scene() {
    static BusyScene scene;
    return scene;
}

void BM_SoftwareSteadyFrame(benchmark::State& state) {
    BusyScene& scene = Scene();
    engine::IncrementalRenderer renderer(scene.fonts());
    renderer.Render(scene.Build(), kDesign);
    std::int64_t redrawn = 0;
    std::size_t commands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Step();
        state.ResumeTiming();
        const engine::DrawList& list = scene.Build();
        benchmark::DoNotOptimize(renderer.Render(list, kDesign).size());
        redrawn += renderer.redrawnPixels();
        commands = list.size();
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["redrawn%"] = 100.0 * static_cast<double>(redrawn) /
                                 static_cast<double>(state.iterations()) / (720.0 * 1280.0);
}
BENCHMARK(BM_SoftwareSteadyFrame)->Unit(benchmark::kMillisecond);

void BM_SoftwareUnchangedFrame(benchmark::State& state) {
    BusyScene& scene = Scene();
    engine::IncrementalRenderer renderer(scene.fonts());
    const engine::DrawList& list = scene.Build();
    renderer.Render(list, kDesign);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.Render(list, kDesign).size());
    }
}
BENCHMARK(BM_SoftwareUnchangedFrame)->Unit(benchmark::kMicrosecond);

// The unchanged frame with the draw list built from the scene again, as the window loop does.
void BM_SoftwareUnchangedFrameWithList(benchmark::State& state) {
    BusyScene& scene = Scene();
    engine::IncrementalRenderer renderer(scene.fonts());
    renderer.Render(scene.Build(), kDesign);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.Render(scene.Build(), kDesign).size());
    }
}
BENCHMARK(BM_SoftwareUnchangedFrameWithList)->Unit(benchmark::kMicrosecond);

void BM_SdlSoftwareCopies(benchmark::State& state) {
    BusyScene& scene = Scene();
    const engine::DrawList& list = scene.Build();
    engine::SoftwareRenderer measure(scene.fonts());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::vector<SDL_Texture*> textures;
    std::vector<SDL_Rect> places;
    for (const engine::DrawCommand& command : list.commands()) {
        const engine::PixelRect r = measure.Bounds(command, 1.0f, {0, 0, 720, 1280});
        if (engine::IsEmpty(r)) {
            continue;
        }
        SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32,
                                                 SDL_TEXTUREACCESS_STATIC, r.width, r.height);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.width) * r.height,
                                          0x80406080u);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), r.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        textures.push_back(texture);
        places.push_back({r.x, r.y, r.width, r.height});
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            SDL_RenderCopy(sdl, textures[i], nullptr, &places[i]);
        }
        SDL_RenderFlush(sdl);
        benchmark::DoNotOptimize(surface->pixels);
    }
    state.counters["pictures"] = static_cast<double>(textures.size());
    for (SDL_Texture* texture : textures) {
        SDL_DestroyTexture(texture);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlSoftwareCopies)->Unit(benchmark::kMillisecond);

// `flush`: the frame's commands are handed to the GL driver within the timed part (with Mesa's
// llvmpipe that includes the driver's own vertex work on the CPU); without, only what is ours
// and SDL's queueing.
void GpuFrame(benchmark::State& state, bool flush) {
    std::unique_ptr<wumble::test::XvfbDisplay> display;
    const char* existing = std::getenv("DISPLAY");
    if (existing == nullptr || *existing == '\0') {
        std::string why;
        display = wumble::test::XvfbDisplay::Start(&why);
        if (!display) {
            state.SkipWithError(("no display: " + why).c_str());
            return;
        }
    }
    BusyScene& scene = Scene();
    {
        std::string error;
        engine::WindowOptions options;
        options.width = 720;
        options.height = 1280;
        auto window = engine::Window::Create(options, &error);
        auto gpu = window ? engine::GpuRenderer::Create(*window, &error) : nullptr;
        if (!gpu || !window->accelerated()) {
            state.SkipWithError(("no GPU renderer: " + error).c_str());
            return;
        }
        gpu->Draw(scene.Build(), kDesign, scene.fonts());
        SDL_RenderPresent(window->sdlRenderer());
        for (auto _ : state) {
            state.PauseTiming();
            scene.Step();
            state.ResumeTiming();
            gpu->Draw(scene.Build(), kDesign, scene.fonts());
            if (flush) {
                SDL_RenderFlush(window->sdlRenderer());
            }
            state.PauseTiming();
            SDL_RenderPresent(window->sdlRenderer());
            state.ResumeTiming();
        }
        state.SetLabel(gpu->name());
    }
}
void BM_GpuFrameCpu(benchmark::State& state) {
    GpuFrame(state, true);
}
BENCHMARK(BM_GpuFrameCpu)->Unit(benchmark::kMillisecond);

void BM_GpuFrameCpuQueued(benchmark::State& state) {
    GpuFrame(state, false);
}
BENCHMARK(BM_GpuFrameCpuQueued)->Unit(benchmark::kMillisecond);

// The draw list alone: the part every path pays.
void BM_DrawList(benchmark::State& state) {
    BusyScene& scene = Scene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.Build().size());
    }
}
BENCHMARK(BM_DrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
