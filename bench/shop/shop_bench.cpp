// The shop page of the main scene with its 50 rows (a city from the spawn level 1, discovery at
// level 10, so rows of every kind show: coin, ad, ad-unlock, locked) and its gift box counting
// down. Reports the time to open the page (Show and the frame that starts its rows; target
// ≤ 2 ms) and the heap allocations of a steady frame with it open (target: none).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/support/board_world.hpp"
#include "bench/support/steady_frames.hpp"
#include "engine/core/clock.hpp"
#include "game/economy/economy_module.hpp"
#include "game/economy/mono_shop_manager.hpp"
#include "game/economy/shop_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"

namespace {

class ShopScene {
  public:
    ShopScene() {
        world_.city().currentCity().discoverRebuild = 10;
        world_.city().currentCity().spawnLevel = 1;
        shop_ = wumble::MakeShopService();
        shopInstalled_.Reset(*shop_);
        world_.BuildScene();
        // The gift was taken a moment ago: the box counts down while the page is open.
        wumble::ShopManager::Instance().ShopNextGiftTime(
            engine::Clock::Instance().NowUtcMilliseconds() + 7'200'000);
        world_.Frames(120);
        // Only the page is measured: the board holds still and the coin ledger only counts (what
        // it does with coins is its own).
        world_.HoldBoardStill();
        ledgerInstalled_.Reset(ledger_);
    }
    ~ShopScene() {
        ledgerInstalled_.End();
        world_.EndScene();
        shopInstalled_.End();
    }
    ShopScene(const ShopScene&) = delete;
    ShopScene& operator=(const ShopScene&) = delete;

    engine::Runtime& runtime() { return world_.runtime(); }
    void Frames(int count) { world_.Frames(count); }
    static wumble::MonoShopManager& page() { return *wumble::MonoShopManager::instance; }

  private:
    struct CountingLedger final : wumble::CoinLedger::Null {
        std::int64_t coins = 0;
        void AddCoins(std::int64_t n) override { coins += n; }
    };

    wumble::bench::BoardWorld world_;
    std::unique_ptr<wumble::Shop> shop_;
    wumble::ServiceHandle<wumble::Shop> shopInstalled_;
    CountingLedger ledger_;
    wumble::ServiceHandle<wumble::CoinLedger> ledgerInstalled_;
};

// Show, then the frame that starts the 50 rows and lays them out; the page is closed again (and
// its rows destroyed) outside the timing.
void BM_OpenShopPage(benchmark::State& state) {
    ShopScene scene;
    for (auto _ : state) {
        ShopScene::page().Show();
        scene.runtime().StepVirtualFrame();
        state.PauseTiming();
        ShopScene::page().Hide();
        scene.runtime().StepVirtualFrame();
        state.ResumeTiming();
    }
    ShopScene::page().Show();
    state.counters["rows"] = static_cast<double>(ShopScene::page().rows().size());
}
BENCHMARK(BM_OpenShopPage)->Unit(benchmark::kMicrosecond);

// Frames with the page open: every row checks its buy button against the coins, the gift box
// counts down.
void RunFrames(benchmark::State& state, bool open) {
    ShopScene scene;
    if (open) {
        ShopScene::page().Show();
    }
    // Two minutes first: the scene's own one-off work of its first minutes (with the page open
    // or closed alike) is not the page's.
    scene.Frames(7200);
    // A minute of frames counted on their own: the gift's count-down changes its text 60 times
    // in it.
    wumble::bench::StepFramesCountedApart(state, scene.runtime(), 3600);
    state.counters["rows"] = static_cast<double>(ShopScene::page().rows().size());
    state.counters["counting_down"] = ShopScene::page().isCountDown() ? 1.0 : 0.0;
}
void BM_ShopPageOpenFrame(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_ShopPageOpenFrame);

// The same scene with the page closed: the yardstick.
void BM_ShopPageClosedFrame(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_ShopPageClosedFrame);

}  // namespace

BENCHMARK_MAIN();
