// The shop page of the main scene with its 50 rows (a city from the spawn level 1, discovery at
// level 10, so rows of every kind show: coin, ad, ad-unlock, locked) and its gift box counting
// down. Reports the time to open the page (Show and the frame that starts its rows; target
// ≤ 2 ms), the first time and the later times that find its rows kept, and the heap allocations
// of a steady frame with it open (target: none) and closed (the rows kept cost nothing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/support/board_world.hpp"
#include "bench/support/steady_frames.hpp"
#include "engine/core/clock.hpp"
#include "engine/scene/game_object.hpp"
#include "game/art/art.hpp"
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
        // As the game's start does: a row's picture is then a look-up, not a search of the
        // assets folder.
        wumble::RegisterAllSprites();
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

// Show, then the frame that starts the 50 rows and lays them out, on a page that has no rows yet
// (its first open): the page is closed again and its rows destroyed outside the timing.
void BM_OpenShopPage(benchmark::State& state) {
    ShopScene scene;
    for (auto _ : state) {
        ShopScene::page().Show();
        scene.runtime().StepVirtualFrame();
        state.PauseTiming();
        ShopScene::page().Hide();
        for (const auto& row : ShopScene::page().rows()) {
            if (wumble::MonoShopItem* view = row.get()) {
                engine::Destroy(view->gameObject());
            }
        }
        scene.runtime().StepVirtualFrame();
        state.ResumeTiming();
    }
    ShopScene::page().Show();
    state.counters["rows"] = static_cast<double>(ShopScene::page().rows().size());
}
BENCHMARK(BM_OpenShopPage)->Unit(benchmark::kMicrosecond);

// Show and its frame on a page opened before (its rows kept while it was closed), after a
// purchase of level 2 raised that row's price: the later visits of a player and of the bot. The
// page is closed again outside the timing.
void BM_ReopenShopPage(benchmark::State& state) {
    ShopScene scene;
    ShopScene::page().Show();
    scene.runtime().StepVirtualFrame();
    ShopScene::page().Hide();
    scene.runtime().StepVirtualFrame();
    wumble::ShopItem& bought = *wumble::ShopManager::Instance().ItemOfLevel(2);
    for (auto _ : state) {
        ShopScene::page().Show();
        scene.runtime().StepVirtualFrame();
        state.PauseTiming();
        ShopScene::page().Hide();
        bought.buyTimes = (bought.buyTimes + 1) % 8;
        scene.runtime().StepVirtualFrame();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(ShopScene::page().rows().size());
}
BENCHMARK(BM_ReopenShopPage)->Unit(benchmark::kMicrosecond);

// Frames with the page open (every row checks its buy button against the coins, the gift box
// counts down), closed after a visit (its rows kept, inactive), or never opened (no rows).
enum class Page { Open, Closed, NeverOpened };

void RunFrames(benchmark::State& state, Page page) {
    ShopScene scene;
    if (page != Page::NeverOpened) {
        ShopScene::page().Show();
        scene.Frames(1);
    }
    if (page == Page::Closed) {
        ShopScene::page().Hide();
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
    RunFrames(state, Page::Open);
}
BENCHMARK(BM_ShopPageOpenFrame);

// The page closed with its rows kept: against the page never opened, what keeping them costs a
// frame (nothing: inactive objects are skipped).
void BM_ShopPageClosedFrame(benchmark::State& state) {
    RunFrames(state, Page::Closed);
}
BENCHMARK(BM_ShopPageClosedFrame);

// The same scene whose page was never opened: the yardstick.
void BM_ShopPageNeverOpenedFrame(benchmark::State& state) {
    RunFrames(state, Page::NeverOpened);
}
BENCHMARK(BM_ShopPageNeverOpenedFrame);

}  // namespace

BENCHMARK_MAIN();
