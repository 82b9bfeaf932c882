// The picture loader against the local game server: the look-up of a picture memory holds (what
// a screen pays each time it asks), and what a download with its decoding, encoding and writing
// costs the main thread, which only starts the fetch and takes the finished picture.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/scene/scene.hpp"
#include "game/net/image_loader.hpp"
#include "server/core/content.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// This thread's CPU time: a segment's cost without the time the busy machine took the thread
// away.
Clock::duration ThreadCpu() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// One server, store, scene and cache folder for the whole program.
struct World {
    World() {
        (void)engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        engine::log::SetSinkLevel(engine::log::Level::Warn);
        wumble::ImageLoaderSettings settings;
        settings.cacheFolder = cache.path() / "wumble";
        settings.http.caFile = server.CaFile();
        wumble::ImageLoader::Configure(settings);
    }
    [[nodiscard]] std::string Url(const std::string& file) const {
        return server.BaseUrl() + std::string(server::kPicturePath) + file;
    }
    wumble::test::LoopbackServer server;
    wumble::test::TempDir cache;
    engine::Scene scene;
};

World& TheWorld() {
    static World world;
    return world;
}

// Drains the main queue until `loader` holds `url`. The main thread's CPU time in the call that
// starts the fetch and in the drains that ran the loader's hand-offs (not the empty polls of
// this loop, which a frame loop makes anyway) is added to `busy`.
bool FetchCountingMainThread(wumble::ImageLoader& loader, const std::string& url,
                             Clock::duration& busy, Clock::duration* asking = nullptr) {
    const auto start = ThreadCpu();
    const bool held = loader.GetImageOrLoad(url) != nullptr;
    busy += ThreadCpu() - start;
    if (asking != nullptr) {
        *asking += ThreadCpu() - start;
    }
    if (held) {
        return true;
    }
    for (int i = 0; i < 200000; ++i) {
        const auto round = ThreadCpu();
        const std::size_t ran = engine::MainQueue::Instance().Drain();
        if (ran > 0) {
            busy += ThreadCpu() - round;
        }
        if (loader.MemoryCache().ContainsKey(url)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

// GetImageOrLoad of a URL the 20-entry memory cache holds, the others held too.
void BM_HeldPictureLookUp(benchmark::State& state) {
    World& world = TheWorld();
    if (!world.server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    wumble::ImageLoader& loader = wumble::ImageLoader::Instance();
    std::vector<std::string> urls;
    for (const char* kind : {"prize_", "fragment_", "bubble_"}) {
        for (const int type : {1, 2, 3, 4, 10}) {
            urls.push_back(world.Url(kind + std::to_string(type) + ".png"));
        }
    }
    urls.resize(15);
    for (int i = 1; i <= 3; ++i) {
        urls.push_back(world.Url("entrance_" + std::to_string(i) + ".png"));
    }
    urls.push_back(world.Url("welfare_title_en.png"));
    urls.push_back(world.Url("welfare_title_fr.png"));
    Clock::duration unused{};
    for (const std::string& url : urls) {
        if (!FetchCountingMainThread(loader, url, unused)) {
            state.SkipWithError("a picture did not arrive");
            return;
        }
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loader.GetImageOrLoad(urls[next]));
        next = next + 1 == urls.size() ? 0 : next + 1;
    }
    state.counters["held"] = static_cast<double>(loader.MemoryCache().Count());
}
BENCHMARK(BM_HeldPictureLookUp);

// One new picture per iteration, downloaded, decoded, encoded and written by the workers; the
// iteration's time is the main thread's busy time alone (UseManualTime), and "wall_ms" the whole
// fetch as a screen waits for it.
void BM_DownloadMainThreadCost(benchmark::State& state) {
    World& world = TheWorld();
    if (!world.server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    wumble::ImageLoader& loader = wumble::ImageLoader::Instance();
    int serial = 0;
    Clock::duration wall{};
    Clock::duration asking{};
    for (auto _ : state) {
        // A fragment the server never sees makes each address new to both caches.
        const std::string url =
            world.Url("welfare_title_de.png") + "#" + std::to_string(serial++) + ".png";
        Clock::duration busy{};
        const auto start = Clock::now();
        if (!FetchCountingMainThread(loader, url, busy, &asking)) {
            state.SkipWithError("a picture did not arrive");
            return;
        }
        wall += Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(busy).count());
    }
    state.counters["wall_ms"] =
        benchmark::Counter(std::chrono::duration<double, std::milli>(wall).count() /
                           static_cast<double>(state.iterations()));
    state.counters["ask_us"] =
        benchmark::Counter(std::chrono::duration<double, std::micro>(asking).count() /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DownloadMainThreadCost)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK(BM_DownloadMainThreadCost)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// For scale: decoding the same picture, which the workers do, on this thread.
void BM_DecodeOnThisThread(benchmark::State& state) {
    World& world = TheWorld();
    std::string error;
    const auto content = server::LoadServedContent(server::BuiltContentFolder(), error);
    if (!content || !content->pictures.contains("welfare_title_de.png")) {
        state.SkipWithError("no baked content");
        return;
    }
    (void)world;
    const std::string& bytes = content->pictures.find("welfare_title_de.png")->second;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            engine::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
}
BENCHMARK(BM_DecodeOnThisThread)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
