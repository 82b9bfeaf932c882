// The game's typed request path against the local game server:
//  - 1000 sequential NetManager::Post calls (record serialised, cookie built, envelope parsed,
//    promise delivered through the main queue) against a plain libcurl easy-handle loop sending
//    the same request over one kept-alive TLS connection, in the same program;
//  - the main thread's time per frame while 50 typed requests are in flight: each frame drains
//    the main queue once, as the frame loop does, and the slowest frame is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <time.h>

#include "bench/support/raw_curl_poster.hpp"
#include "bench/support/request_loop.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_manager.hpp"
#include "tests/support/loopback_server.hpp"

namespace {

constexpr int kRequests = 1000;
constexpr int kInFlight = 50;
constexpr const char* kToken = "bench-player-0001";
constexpr const char* kPath = "/a/zint/game/system/current_time";

struct TimeData {
    std::int64_t timestamp = 0;
};
WUMBLE_RECORD(TimeData, timestamp)

// Transport workers: the game's default unless NETGAME_WORKERS says otherwise.
std::int32_t WorkersFromEnv() {
    const char* text = std::getenv("NETGAME_WORKERS");
    return text != nullptr ? std::max(1, std::atoi(text)) : wumble::NetSettings{}.workers;
}

// One server for the whole program, in a temporary data folder; the game's net settings point
// at it and trust its certificate.
class BenchServer {
  public:
    static BenchServer& Instance() {
        static BenchServer server;
        return server;
    }
    ~BenchServer() { wumble::NetContext::Instance().Shutdown(); }
    [[nodiscard]] bool Ok() const { return server_.Ok(); }
    [[nodiscard]] std::string BaseUrl() const { return server_.BaseUrl(); }
    [[nodiscard]] std::string CaFile() const { return server_.CaFile(); }

  private:
    BenchServer() {
        if (!server_.Ok()) {
            return;
        }
        engine::log::SetSinkLevel(engine::log::Level::Warn);
        (void)engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        engine::Prefs().SetString("DeviceInfo", kToken);
        wumble::NetSettings settings;
        settings.server_host_us = server_.Host();
        settings.server_host_ap = settings.server_host_us;
        settings.ca_file = server_.CaFile();
        settings.workers = WorkersFromEnv();
        wumble::NetContext::Instance().Configure(settings);
    }

    wumble::test::LoopbackServer server_;
};

void BM_RawCurlLoop(benchmark::State& state) {
    BenchServer& server = BenchServer::Instance();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    wumble::bench::RawCurlPoster poster(server.BaseUrl() + kPath, server.CaFile(),
                                        std::string("auth_token=") + kToken + "; organic=1",
                                        engine::json::Dump(wumble::NetRequest{}));
    wumble::bench::RunSequentialRequests(state, kRequests,
                                         [&poster](int count) { return poster.PostMany(count); });
}

void BM_TypedPostLoop(benchmark::State& state) {
    BenchServer& server = BenchServer::Instance();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    wumble::bench::RunSequentialRequests(state, kRequests, [](int count) {
        std::int64_t failures = 0;
        for (int i = 0; i < count; ++i) {
            bool done = false;
            wumble::NetManager::Post<TimeData>(kPath, wumble::NetRequest{})
                .Then([&](const wumble::NetResponse<TimeData>& response) {
                    done = true;
                    failures += response.IsSucceedAndDataNotNull() ? 0 : 1;
                })
                .Catch([&](const wumble::NetError&) {
                    done = true;
                    ++failures;
                });
            wumble::bench::DrainUntil(done);
        }
        return failures;
    });
}

// The main thread's CPU time, which a loaded machine's preemption does not inflate.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each iteration starts 50 typed requests in one frame, then runs 1-ms frames until all have
// answered; each frame drains the main queue once. The iteration's time is the main thread's
// CPU time inside those frames. Counters: start_frame_ms, the slowest frame that started the 50
// requests; max_frame_ms, the slowest frame that only delivered answers; both in main-thread
// CPU time; max_frame_wall_ms, the slowest frame of either kind on the wall clock (includes
// preemption).
void BM_FrameTimeWith50InFlight(benchmark::State& state) {
    BenchServer& server = BenchServer::Instance();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    double maxStart = 0.0;
    double maxFrame = 0.0;
    double maxWall = 0.0;
    double totalBusy = 0.0;
    std::int64_t frames = 0;
    std::int64_t failures = 0;
    for (auto _ : state) {
        int answered = 0;
        double wall = engine::SteadySeconds();
        double cpu = ThreadSeconds();
        for (int i = 0; i < kInFlight; ++i) {
            wumble::NetManager::Post<TimeData>(kPath, wumble::NetRequest{})
                .Then([&](const wumble::NetResponse<TimeData>&) { ++answered; })
                .Catch([&](const wumble::NetError&) {
                    ++answered;
                    ++failures;
                });
        }
        double busy = ThreadSeconds() - cpu;
        maxStart = std::max(maxStart, busy);
        maxWall = std::max(maxWall, engine::SteadySeconds() - wall);
        ++frames;
        while (answered < kInFlight) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            wall = engine::SteadySeconds();
            cpu = ThreadSeconds();
            engine::MainQueue::Instance().Drain();
            const double frame = ThreadSeconds() - cpu;
            maxWall = std::max(maxWall, engine::SteadySeconds() - wall);
            maxFrame = std::max(maxFrame, frame);
            busy += frame;
            ++frames;
        }
        state.SetIterationTime(busy);
        totalBusy += busy;
    }
    if (failures > 0) {
        state.SkipWithError("some requests failed");
    }
    state.counters["start_frame_ms"] = maxStart * 1000.0;
    state.counters["max_frame_ms"] = maxFrame * 1000.0;
    state.counters["max_frame_wall_ms"] = maxWall * 1000.0;
    state.counters["mean_frame_ms"] =
        frames > 0 ? totalBusy * 1000.0 / static_cast<double>(frames) : 0.0;
}

BENCHMARK(BM_RawCurlLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypedPostLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameTimeWith50InFlight)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
