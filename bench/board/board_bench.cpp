// One frame of the main scene with a busy board: every slot open, each piece producing every 2.5
// seconds, the labels refreshing, and (with one slot left free) the spawner counting down.
// Reports the time of a frame (target: 16.7 µs at most), the heap allocations of a steady frame
// (target: none), and how much faster than real time an hour of game time runs headless (target:
// 1000 times at least).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/random.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/scene/main_scene.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

class BenchCity : public wumble::CityManager {
  public:
    BenchCity() = default;
};

// The ledger's short format without the ledger's bookkeeping.
class FormatOnlyLedger final : public wumble::CoinLedger::Null {
  public:
    std::string GetSuffix(std::int64_t amount) override {
        return wumble::CurrencyManager::GetSuffix(amount);
    }
};

// The main scene at grid level 20 (all 25 slots usable) with `pieces` open pieces of levels 1-20.
class BoardWorld {
  public:
    explicit BoardWorld(int pieces, bool counting) {
        previous_ = engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        engine::RuntimeOptions options;
        options.virtualClock = true;
        options.virtualStartUtcMs = 1772359200000;
        runtime_ = std::make_unique<engine::Runtime>(options);
        engine::Random::Instance().Seed(7);
        city_ = std::make_unique<BenchCity>();
        wumble::UseBoardCity(city_.get());
        city_->SetLevel(20);
        city_->AddExp(wumble::LevelProgress::getTotalExpByLevel(20));
        for (int i = 0; i < pieces; ++i) {
            city_->SetBuilding(i, std::make_shared<wumble::Building>(10001 + i % 20, true,
                                                                     wumble::ChestType::normal));
        }
        wumble::scene::BuildMainScene(runtime_->scene());
        if (counting) {
            // Counts every frame and never places a box, so the board stays as it is.
            wumble::HouseSpawner::instance->timeToSpawnNewChest = 1.0e9f;
        }
        for (int i = 0; i < 600; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    ~BoardWorld() {
        runtime_.reset();
        wumble::UseBoardCity(nullptr);
        city_.reset();
        engine::SetPrefStore(std::move(previous_));
    }
    BoardWorld(const BoardWorld&) = delete;
    BoardWorld& operator=(const BoardWorld&) = delete;

    engine::Runtime& runtime() { return *runtime_; }

  private:
    std::unique_ptr<engine::PrefStore> previous_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<BenchCity> city_;
};

void RunFrames(benchmark::State& state, int pieces, bool counting) {
    BoardWorld world(pieces, counting);
    std::int64_t frames = 0;
    const wumble::test::AllocationScope allocations;
    for (auto _ : state) {
        world.runtime().StepVirtualFrame();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(frames);
    state.counters["active_slots"] = wumble::MergeManager::instance->GetActiveSlotCount();
    state.counters["spawner_full"] = wumble::HouseSpawner::instance->GetGridFull() ? 1.0 : 0.0;
}

// 25 open producing pieces: the board is full, so the box button shows its full look.
void BM_FullBoardFrame(benchmark::State& state) {
    RunFrames(state, 25, false);
}
BENCHMARK(BM_FullBoardFrame);

// 24 open producing pieces and one free slot: the spawner counts down every frame.
void BM_CountingBoardFrame(benchmark::State& state) {
    RunFrames(state, 24, true);
}
BENCHMARK(BM_CountingBoardFrame);

// An hour of game time (216 000 frames of 1/60 s) on the full board, headless.
void BM_AdvanceOneHour(benchmark::State& state) {
    BoardWorld world(25, false);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 216000; ++i) {
            world.runtime().StepVirtualFrame();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["times_real_time"] = 3600.0 * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_AdvanceOneHour)->Iterations(1)->Unit(benchmark::kMillisecond);

// The full board with the ledger's AddCoins left out: what the board itself costs and allocates
// (the ledger stores the balance and the coin label rolls on every production).
void BM_FullBoardWithoutLedgerFrame(benchmark::State& state) {
    BoardWorld world(25, false);
    FormatOnlyLedger ledger;
    const auto withoutLedger = wumble::Install<wumble::CoinLedger>(ledger);
    for (int i = 0; i < 300; ++i) {
        world.runtime().StepVirtualFrame();
    }
    std::int64_t frames = 0;
    const wumble::test::AllocationScope allocations;
    for (auto _ : state) {
        world.runtime().StepVirtualFrame();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(frames);
}
BENCHMARK(BM_FullBoardWithoutLedgerFrame);

}  // namespace

BENCHMARK_MAIN();
