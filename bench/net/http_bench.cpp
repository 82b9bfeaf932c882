// 1000 sequential typed-path POSTs to the local game server over one kept-alive TLS connection:
// a plain libcurl easy-handle loop against the asynchronous transport (one worker, callbacks
// through the main queue), in the same program against the same server.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "bench/support/raw_curl_poster.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/http/http_client.hpp"
#include "tests/support/loopback_server.hpp"

namespace {

constexpr int kRequests = 1000;
constexpr const char* kCookie = "auth_token=bench-player-0001; organic=1";
constexpr const char* kBody = R"({"time_zone":"GMT+08:00"})";

// "/a/..." after a base ending in "/" is the double slash that the game's client sends.
constexpr const char* kPath = "/a/zint/game/system/current_time";

// One server for the whole program, in a temporary data folder.
wumble::test::LoopbackServer& BenchServer() {
    static wumble::test::LoopbackServer server;
    return server;
}

void BM_RawCurlLoop(benchmark::State& state) {
    wumble::test::LoopbackServer& server = BenchServer();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    wumble::bench::RawCurlPoster poster(server.BaseUrl() + kPath, server.CaFile(), kCookie, kBody);
    std::int64_t failures = 0;
    for (auto _ : state) {
        failures += poster.PostMany(kRequests);
    }
    if (failures > 0) {
        state.SkipWithError("some requests failed");
    }
    state.counters["requests_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
}

void BM_HttpClientLoop(benchmark::State& state) {
    wumble::test::LoopbackServer& server = BenchServer();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    engine::HttpSettings settings;
    settings.caFile = server.CaFile();
    settings.workers = 1;
    engine::HttpClient client(settings);
    const engine::HttpRequest request{server.BaseUrl() + kPath,
                                      {{"Content-Type", "application/json"}, {"cookie", kCookie}},
                                      kBody,
                                      {},
                                      false};
    std::int64_t failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            bool done = false;
            client.Post(request, [&done, &failures](engine::HttpResult result) {
                done = true;
                failures += result.Succeeded() ? 0 : 1;
            });
            // The frame loop's part: drain until the answer arrived.
            while (!done) {
                if (engine::MainQueue::Instance().Drain() == 0) {
                    std::this_thread::yield();
                }
            }
        }
    }
    if (failures > 0) {
        state.SkipWithError("some requests failed");
    }
    state.counters["requests_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RawCurlLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpClientLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
