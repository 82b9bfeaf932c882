// 1000 sequential typed-path POSTs to the local game server over one kept-alive TLS connection:
// a plain libcurl easy-handle loop against the asynchronous transport (one worker, callbacks
// through the main queue), in the same program against the same server.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <thread>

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

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void BM_RawCurlLoop(benchmark::State& state) {
    wumble::test::LoopbackServer& server = BenchServer();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    const std::string url = server.BaseUrl() + kPath;
    const std::string ca = server.CaFile();
    const std::string cookie = std::string("cookie: ") + kCookie;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, cookie.c_str());
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kBody);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    std::int64_t failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            long status = 0;
            if (curl_easy_perform(easy) != CURLE_OK ||
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
                status != 200) {
                ++failures;
            }
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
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
