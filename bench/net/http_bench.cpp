// 1000 sequential typed-path POSTs to the local game server over one kept-alive TLS connection:
// a plain libcurl easy-handle loop against the asynchronous transport (one worker, callbacks
// through the main queue), in the same program against the same server.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/main_queue.hpp"
#include "engine/http/http_client.hpp"
#include "server/core/game_server.hpp"

namespace {

constexpr int kRequests = 1000;
constexpr const char* kCookie = "auth_token=bench-player-0001; organic=1";
constexpr const char* kBody = R"({"time_zone":"GMT+08:00"})";

// One server for the whole program, in a temporary data folder.
class BenchServer {
  public:
    static BenchServer& Instance() {
        static BenchServer server;
        return server;
    }
    ~BenchServer() {
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    [[nodiscard]] bool Ok() const { return server_ != nullptr; }
    [[nodiscard]] std::string Url() const {
        return "https://127.0.0.1:" + std::to_string(server_->Port()) +
               "//a/zint/game/system/current_time";
    }
    [[nodiscard]] std::string CaFile() const { return server_->CertificateFile().string(); }

  private:
    BenchServer() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wumble-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern;
        server::ServerOptions options;
        options.port = 0;
        options.dataDir = dir_ / "data";
        std::string error;
        server_ = server::GameServer::Create(std::move(options), error);
        if (server_ && !server_->Start(error)) {
            server_.reset();
        }
    }

    std::filesystem::path dir_;
    std::unique_ptr<server::GameServer> server_;
};

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void BM_RawCurlLoop(benchmark::State& state) {
    BenchServer& server = BenchServer::Instance();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    const std::string url = server.Url();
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
    BenchServer& server = BenchServer::Instance();
    if (!server.Ok()) {
        state.SkipWithError("server did not start");
        return;
    }
    engine::HttpSettings settings;
    settings.caFile = server.CaFile();
    settings.workers = 1;
    engine::HttpClient client(settings);
    const engine::HttpRequest request{server.Url(),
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
