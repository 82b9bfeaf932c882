// A steady frame of the busy main scene with every timed boost running and auto-merge trying to
// merge three times a second, beside the same board without boosts. Reports the time of a frame
// (the headless budget: the plain full board's frame) and the heap allocations of a steady frame
// (target: none).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/random.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/auto_merge.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/economy/double_income.hpp"
#include "game/scene/main_scene.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

class BenchCity : public wumble::CityManager {
  public:
    BenchCity() = default;
};

// The main scene at grid level 20 with 25 open pieces of 25 different levels, so auto-merge
// finds no pair and the board stays as it is while it searches.
class BoostedBoard {
  public:
    explicit BoostedBoard(bool boosted) {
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
        for (int i = 0; i < 25; ++i) {
            city_->SetBuilding(
                i, std::make_shared<wumble::Building>(10001 + i, true, wumble::ChestType::normal));
        }
        wumble::scene::BuildMainScene(runtime_->scene());
        runtime_->StepVirtualFrame();
        if (boosted) {
            wumble::BuffManager& boosts = *wumble::BuffManager::Instance;
            boosts.AddDoubleIncomeTime(36'000);
            boosts.AddBetterBoxTime(36'000);
            boosts.AddFasterBoxTime(36'000);
            boosts.AddAutoMergeTime(36'000.0f);
        }
        for (int i = 0; i < 600; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    ~BoostedBoard() {
        runtime_.reset();
        wumble::UseBoardCity(nullptr);
        city_.reset();
        engine::SetPrefStore(std::move(previous_));
    }
    BoostedBoard(const BoostedBoard&) = delete;
    BoostedBoard& operator=(const BoostedBoard&) = delete;

    engine::Runtime& runtime() { return *runtime_; }

  private:
    std::unique_ptr<engine::PrefStore> previous_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<BenchCity> city_;
};

void RunFrames(benchmark::State& state, bool boosted) {
    BoostedBoard board(boosted);
    std::int64_t frames = 0;
    const wumble::test::AllocationScope allocations;
    for (auto _ : state) {
        board.runtime().StepVirtualFrame();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(frames);
    state.counters["double_income"] = wumble::DoubleIncome::IsDoubleCoin ? 1.0 : 0.0;
    state.counters["auto_merge"] = wumble::BuffManager::Instance->HasAutoMergeBuff() ? 1.0 : 0.0;
    state.counters["spawner_full"] = wumble::HouseSpawner::instance->GetGridFull() ? 1.0 : 0.0;
}

// The full board with double income, better box, faster box and auto-merge running.
void BM_BoostedFullBoardFrame(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_BoostedFullBoardFrame);

// The same board with no boost running: the yardstick.
void BM_PlainFullBoardFrame(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_PlainFullBoardFrame);

}  // namespace

BENCHMARK_MAIN();
