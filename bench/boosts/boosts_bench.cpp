// A steady frame of the busy main scene with every timed boost running and auto-merge trying to
// merge three times a second, beside the same board without boosts. Reports the time of a frame
// (the headless budget: the plain full board's frame) and the heap allocations of a steady frame
// (target: none).
#include <benchmark/benchmark.h>

#include "bench/support/board_world.hpp"
#include "bench/support/steady_frames.hpp"
#include "game/board/house_spawner.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/economy/double_income.hpp"

namespace {

// The main scene at grid level 20 with 25 open pieces of 25 different levels, so auto-merge
// finds no pair and the board stays as it is while it searches; ten seconds after the boosts
// started.
void RunFrames(benchmark::State& state, bool boosted) {
    wumble::bench::BoardWorld world;
    world.OpenFullBoard(25, 25);
    world.BuildScene();
    world.Frames(1);
    if (boosted) {
        wumble::BuffManager& boosts = *wumble::BuffManager::Instance;
        boosts.AddDoubleIncomeTime(36'000);
        boosts.AddBetterBoxTime(36'000);
        boosts.AddFasterBoxTime(36'000);
        boosts.AddAutoMergeTime(36'000.0f);
    }
    world.Frames(600);
    wumble::bench::StepFramesCountingAllocations(state, world.runtime());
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
