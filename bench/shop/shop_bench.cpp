// The shop page of the main scene with its 50 rows (a city from the spawn level 1, discovery at
// level 10, so rows of every kind show: coin, ad, ad-unlock, locked) and its gift box counting
// down. Reports the time to open the page (Show and the frame that starts its rows; target
// ≤ 2 ms) and the heap allocations of a steady frame with it open (target: none).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/economy/economy_module.hpp"
#include "game/economy/mono_shop_manager.hpp"
#include "game/economy/shop_manager.hpp"
#include "game/scene/main_scene.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

class BenchCity : public wumble::CityManager {
  public:
    BenchCity() = default;
};

class ShopScene {
  public:
    ShopScene() {
        previous_ = engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        engine::RuntimeOptions options;
        options.virtualClock = true;
        options.virtualStartUtcMs = 1772359200000;
        runtime_ = std::make_unique<engine::Runtime>(options);
        engine::Random::Instance().Seed(7);
        city_ = std::make_unique<BenchCity>();
        wumble::UseBoardCity(city_.get());
        city_->currentCity().discoverRebuild = 10;
        city_->currentCity().spawnLevel = 1;
        shop_ = wumble::MakeShopService();
        shopInstalled_.Reset(*shop_);
        wumble::scene::BuildMainScene(runtime_->scene());
        // The gift was taken a moment ago: the box counts down while the page is open.
        wumble::ShopManager::Instance().ShopNextGiftTime(
            engine::Clock::Instance().NowUtcMilliseconds() + 7'200'000);
        for (int i = 0; i < 120; ++i) {
            runtime_->StepVirtualFrame();
        }
        // Only the page is measured: no boxes arrive, the idle hints stay away, and the coin
        // ledger only counts (what it does with coins is its own).
        wumble::HouseSpawner::instance->timeToSpawnNewChest = 1.0e9f;
        wumble::HouseSpawner::instance->timer = 1.0e9f;
        if (engine::GameObject* hints = runtime_->scene().Find("AFKTips")) {
            hints->SetActive(false);
        }
        ledgerInstalled_.Reset(ledger_);
    }
    ~ShopScene() {
        ledgerInstalled_.End();
        runtime_.reset();
        shopInstalled_.End();
        wumble::UseBoardCity(nullptr);
        city_.reset();
        engine::SetPrefStore(std::move(previous_));
    }
    ShopScene(const ShopScene&) = delete;
    ShopScene& operator=(const ShopScene&) = delete;

    engine::Runtime& runtime() { return *runtime_; }
    static wumble::MonoShopManager& page() { return *wumble::MonoShopManager::instance; }

  private:
    struct CountingLedger final : wumble::CoinLedger::Null {
        std::int64_t coins = 0;
        void AddCoins(std::int64_t n) override { coins += n; }
    };

    std::unique_ptr<engine::PrefStore> previous_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<BenchCity> city_;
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
    for (int i = 0; i < 7200; ++i) {
        scene.runtime().StepVirtualFrame();
    }
    // A minute of frames counted on their own, so the benchmark's own bookkeeping between
    // iterations does not count: the gift's count-down changes its text 60 times in it.
    constexpr int kCountedFrames = 3600;
    std::size_t allocations = 0;
    {
        const wumble::test::AllocationScope counted;
        for (int i = 0; i < kCountedFrames; ++i) {
            scene.runtime().StepVirtualFrame();
        }
        allocations = counted.Count();
    }
    for (auto _ : state) {
        scene.runtime().StepVirtualFrame();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(kCountedFrames);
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
