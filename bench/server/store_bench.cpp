// The account sync below the transport, in one process: the store's two calls of a sync and the
// whole endpoint (JSON in and out) on a store file with its WAL journal, one thread and several.
// The store serves one call at a time, so its single-thread rate bounds the server's sync rate.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "server/core/api.hpp"
#include "server/core/store.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

constexpr int kPlayers = 1000;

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
        const auto player = shared.store->Identify(token, 1700000000);
        server::AccountReport report;
        report.cashBalance = 12.5;
        report.moneyBalance = 3;
        report.syncedAt = 1700000000;
        benchmark::DoNotOptimize(shared.store->SyncAccount(player->id, report));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAccountSync)->Threads(1)->Threads(4)->UseRealTime();

void BM_ApiAccountSync(benchmark::State& state) {
    Shared& shared = Fixture();
    if (!shared.api) {
        state.SkipWithError("no store");
        return;
    }
    const std::string body =
        R"({"time_zone":"GMT+08:00","money_balance":3,"cash_balance":12.5,"spin_balance":0,)"
        R"("max_cash":299})";
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 97;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shared.api->Handle("//a/zint/orchel/account/sync",
                                                    shared.cookies[i++ % kPlayers], body));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApiAccountSync)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
