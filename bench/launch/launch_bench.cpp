// Start-up to the end of the launch page, the game as it ships, headless on the virtual clock
// over an in-memory store, with no game server (the resource request fails after its retries, in
// real time; frames run on while it does) or with one on loopback:
//
// - BM_LaunchToBoard/0: a first start: the consent page, the play button tapped through the
//   pointer, the bar to its end; /1: a later start, the bar running by itself; /2: a later start
//   against the game server on loopback, which answers the resource information, so the pictures
//   it names are downloaded and decoded while the launch runs.
//
// Each iteration is one whole start: the folders' entry points, then frames of 1/60 s until the
// launch has ended. Counters: the frames it took, the first frame after the entry points (every
// object's Start: first_frame_ms), and the longest frame after it (max_frame_ms, target: at most
// 1 ms of the main thread in any frame of the launch).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "app/game_hooks.hpp"
#include "engine/console/command_registry.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/selectable.hpp"
#include "game/launch/launch_page.hpp"
#include "game/services/game_context.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The longest launch waited for: frames of the bar, and pauses of real time for the answer.
constexpr int kMaxFrames = 60 * 60 * 10;
constexpr int kPauseMs = 2;
constexpr int kMaxPauses = 30'000;

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_LaunchToBoard(benchmark::State& state) {
    const bool accepted = state.range(0) != 0;
    const bool withServer = state.range(0) == 2;
    std::optional<wumble::test::LoopbackServer> server;
    if (withServer) {
        server.emplace();
        if (!server->Ok()) {
            state.SkipWithError(server->Error().c_str());
            return;
        }
    }
    engine::log::SetSinkLevel(engine::log::Level::Error);
    double longest = 0.0;
    double first = 0.0;
    double frames = 0.0;
    bool ended = true;
    for (auto _ : state) {
        state.PauseTiming();
        const wumble::test::TempDir dir("wumble-bench-launch");
        engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        if (accepted) {
            engine::Prefs().SetInt("GDPR_ACCEPTED", 1);
        }
        engine::console::CommandRegistry commands;
        engine::RuntimeOptions options;
        options.virtualClock = true;
        options.virtualStartUtcMs = 1772359200000;
        auto runtime = std::make_unique<engine::Runtime>(options);
        wumble::LaunchSettings launch;
        launch.dataFolder = dir.path() / "data";
        launch.cacheFolder = dir.path() / "cache";
        if (server) {
            std::filesystem::create_directories(launch.dataFolder);
            std::ofstream(launch.dataFolder / "server.json")
                << R"({"server_host_us":")" << server->Host() << R"(","server_host_ap":")"
                << server->Host() << R"(","ca_file":")" << server->CaFile() << R"("})";
        }
        auto context = std::make_unique<wumble::GameContext>(*runtime, commands, launch);
        state.ResumeTiming();

        for (const app::EntryPoint install : app::GameEntryPoints()) {
            install(*context);
        }
        int count = 0;
        const auto frame = [&] {
            const auto start = Clock::now();
            runtime->StepVirtualFrame();
            const double took = Millis(Clock::now() - start);
            if (count == 0) {
                first = std::max(first, took);
            } else {
                longest = std::max(longest, took);
            }
            ++count;
        };
        frame();
        wumble::launch::LaunchPage* page = wumble::launch::LaunchPage::instance;
        if (page != nullptr && page->consentNeeded()) {
            const engine::Vec2 at = page->playButton->gameObject().transform().WorldCenter();
            runtime->ScriptPointerDown(at);
            frame();
            runtime->ScriptPointerUp(at);
            frame();
        }
        int pauses = 0;
        while (page != nullptr && !page->ended() && count < kMaxFrames && pauses < kMaxPauses) {
            // The resource answer comes from a worker in real time: give it some between frames.
            if (page->waitingForResources()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
                ++pauses;
            }
            frame();
        }
        ended = ended && page != nullptr && page->ended();
        frames = count;

        state.PauseTiming();
        context->Shutdown();
        runtime.reset();
        context.reset();
        engine::SetPrefStore(nullptr);
        state.ResumeTiming();
    }
    if (!ended) {
        state.SkipWithError("the launch page did not end");
    }
    state.counters["frames"] = frames;
    state.counters["first_frame_ms"] = first;
    state.counters["max_frame_ms"] = longest;
    if (server) {
        // The resource information and the pictures it names, over every start.
        state.counters["server_requests"] = static_cast<double>(server->RequestCount());
    }
}
BENCHMARK(BM_LaunchToBoard)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
