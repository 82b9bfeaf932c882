// The account sync below the transport, in one process: the store's two calls of a sync, alone
// and in groups sharing one commit, the whole endpoint (JSON in and out), and the endpoint
// through the store queue as the server runs it, on a store file with its WAL journal. The
// SQLite store serves one group at a time, so the queue's rate bounds the server's sync rate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/api.hpp"
#include "server/core/store.hpp"
#include "server/core/store_queue.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

constexpr int kPlayers = 1000;
constexpr std::int64_t kNow = 1700000000;

// The body of a player's account sync.
constexpr std::string_view kSyncBody =
    R"({"time_zone":"GMT+08:00","money_balance":3,"cash_balance":12.5,"spin_balance":0,)"
    R"("max_cash":299})";

// What an account sync reports: `money` and the same cash every time.
server::AccountReport Report(std::int32_t money) {
    server::AccountReport report;
    report.cashBalance = 12.5;
    report.moneyBalance = money;
    report.syncedAt = kNow;
    return report;
}

struct Shared {
    Shared() {
        std::string error;
        store = server::Store::Open(dir.path() / "server.sqlite3", error);
        if (store) {
            api = std::make_unique<server::Api>(*store);
        }
        for (int i = 0; i < kPlayers; ++i) {
            cookies.push_back("auth_token=bench-" + std::to_string(i) + "; organic=1");
            tokens.push_back("bench-" + std::to_string(i));
        }
    }
    wumble::test::TempDir dir{"wumble-store-bench"};
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Api> api;
    std::vector<std::string> cookies;
    std::vector<std::string> tokens;
};

Shared& Fixture() {
    static Shared shared;
    return shared;
}

void BM_StoreAccountSync(benchmark::State& state) {
    Shared& shared = Fixture();
    if (!shared.store) {
        state.SkipWithError("no store");
        return;
    }
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 97;
    for (auto _ : state) {
        const std::string& token = shared.tokens[i++ % kPlayers];
        const auto player = shared.store->Identify(token, kNow);
        benchmark::DoNotOptimize(shared.store->SyncAccount(player->id, Report(3)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAccountSync)->Threads(1)->Threads(4)->UseRealTime();

// Syncs in groups of state.range(0), each group one transaction, as the store queue runs them.
void BM_StoreGroupedAccountSync(benchmark::State& state) {
    Shared& shared = Fixture();
    if (!shared.store) {
        state.SkipWithError("no store");
        return;
    }
    const auto group = static_cast<std::size_t>(state.range(0));
    std::size_t i = 0;
    std::int32_t money = 0;
    for (auto _ : state) {
        shared.store->InOneTransaction([&] {
            for (std::size_t k = 0; k < group; ++k) {
                const auto player = shared.store->Identify(shared.tokens[i++ % kPlayers], kNow);
                benchmark::DoNotOptimize(shared.store->SyncAccount(player->id, Report(++money)));
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(group));
}
BENCHMARK(BM_StoreGroupedAccountSync)->Arg(1)->Arg(16)->Arg(256)->UseRealTime();

void BM_ApiAccountSync(benchmark::State& state) {
    Shared& shared = Fixture();
    if (!shared.api) {
        state.SkipWithError("no store");
        return;
    }
    const std::string body(kSyncBody);
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 97;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shared.api->Handle("//a/zint/orchel/account/sync",
                                                    shared.cookies[i++ % kPlayers], body));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApiAccountSync)->Threads(1)->Threads(4)->UseRealTime();

// The endpoint as the server runs it: read on the calling thread (Api::Begin), its store work
// and answer on the queue's thread, state.range(0) requests in flight at once. Items per second
// is the most syncs a second the store queue passes.
void BM_QueuedAccountSync(benchmark::State& state) {
    Shared& shared = Fixture();
    if (!shared.api) {
        state.SkipWithError("no store");
        return;
    }
    class Job final : public server::StoreJob {
      public:
        Job(server::ApiCall call, std::atomic<std::int64_t>& done)
            : call_(std::move(call)), done_(done) {}
        void Run() override { call_.Run(); }
        void Done(std::unique_ptr<server::StoreJob>, bool stored) override {
            benchmark::DoNotOptimize(call_.Finish(stored));
            done_.fetch_add(1, std::memory_order_release);
            done_.notify_one();
        }

      private:
        server::ApiCall call_;
        std::atomic<std::int64_t>& done_;
    };
    const std::string body(kSyncBody);
    const auto inFlight = state.range(0);
    server::StoreQueue queue(*shared.store);
    std::atomic<std::int64_t> done{0};
    std::int64_t sent = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        while (sent - done.load(std::memory_order_acquire) >= inFlight) {
            done.wait(done.load());
        }
        queue.Submit(std::make_unique<Job>(
            shared.api->Begin("//a/zint/orchel/account/sync", shared.cookies[i++ % kPlayers], body),
            done));
        ++sent;
    }
    queue.Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueuedAccountSync)->Arg(1)->Arg(64)->Arg(1000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
