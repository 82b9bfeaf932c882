// One frame of the main scene with a busy board: every slot open, each piece producing every 2.5
// seconds, the labels refreshing, and (with one slot left free) the spawner counting down.
// Reports the time of a frame (target: 16.7 µs at most), the heap allocations of a steady frame
// (target: none), and how much faster than real time an hour of game time runs headless (target:
// 1000 times at least).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/support/board_world.hpp"
#include "bench/support/steady_frames.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/merge_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"

namespace {

using wumble::bench::BoardWorld;

// The ledger's short format without the ledger's bookkeeping.
class FormatOnlyLedger final : public wumble::CoinLedger::Null {
  public:
    std::string GetSuffix(std::int64_t amount) override {
        return wumble::CurrencyManager::GetSuffix(amount);
    }
};

// The main scene at grid level 20 (all 25 slots usable) with `pieces` open pieces of levels
// 1-20, ten seconds after it was built.
void BuildBoard(BoardWorld& world, int pieces, bool counting) {
    world.OpenFullBoard(pieces, 20);
    world.BuildScene();
    if (counting) {
        // Counts every frame and never places a box, so the board stays as it is.
        wumble::HouseSpawner::instance->timeToSpawnNewChest = 1.0e9f;
    }
    world.Frames(600);
}

void RunFrames(benchmark::State& state, int pieces, bool counting) {
    BoardWorld world;
    BuildBoard(world, pieces, counting);
    wumble::bench::StepFramesCountingAllocations(state, world.runtime());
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
    BoardWorld world;
    BuildBoard(world, 25, false);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.Frames(216000);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["times_real_time"] = 3600.0 * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_AdvanceOneHour)->Iterations(1)->Unit(benchmark::kMillisecond);

// The full board with the ledger's AddCoins left out: what the board itself costs and allocates
// (the ledger stores the balance and the coin label rolls on every production).
void BM_FullBoardWithoutLedgerFrame(benchmark::State& state) {
    BoardWorld world;
    BuildBoard(world, 25, false);
    FormatOnlyLedger ledger;
    const auto withoutLedger = wumble::Install<wumble::CoinLedger>(ledger);
    world.Frames(300);
    wumble::bench::StepFramesCountingAllocations(state, world.runtime());
}
BENCHMARK(BM_FullBoardWithoutLedgerFrame);

}  // namespace

BENCHMARK_MAIN();
