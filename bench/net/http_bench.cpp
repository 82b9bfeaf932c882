// 1000 sequential typed-path POSTs to the local game server over one kept-alive TLS connection:
// a plain libcurl easy-handle loop against the asynchronous transport (one worker, callbacks
// through the main queue), in the same program against the same server.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/raw_curl_poster.hpp"
#include "bench/support/request_loop.hpp"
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
    wumble::bench::RunSequentialRequests(state, kRequests,
                                         [&poster](int count) { return poster.PostMany(count); });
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
    wumble::bench::RunSequentialRequests(state, kRequests, [&client, &request](int count) {
        std::int64_t failures = 0;
        for (int i = 0; i < count; ++i) {
            bool done = false;
            client.Post(request, [&done, &failures](engine::HttpResult result) {
                done = true;
                failures += result.Succeeded() ? 0 : 1;
            });
            wumble::bench::DrainUntil(done);
        }
        return failures;
    });
}

BENCHMARK(BM_RawCurlLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpClientLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
