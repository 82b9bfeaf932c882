#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "engine/routine/routine.hpp"
#include "engine/runtime/runtime.hpp"
#include "tests/support/alloc_counter.hpp"

// Pieces of the steady-frame benchmarks: the engine's runtime alone, typical behaviours to fill
// its scene with, and the timed loop that counts what a steady frame allocates. A program using the
// loop links wumble_test_alloc.
namespace wumble::bench {

// The engine's runtime on the virtual clock from 1990-01-01 UTC, with nothing of the game in it.
inline engine::RuntimeOptions EngineOnlyOptions() {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    options.virtualStartUtcMs = 631152000000;
    return options;
}

// A typical small behaviour: some per-frame arithmetic on its own state.
class Spinner final : public engine::Component {
  public:
    void Update() override { angle_ += 0.5f; }
    float angle_ = 0.0f;
};

// Waits in a loop, as the game's timers and animations do.
class Waiter final : public engine::Component {
  public:
    void Start() override { StartRoutine(Loop(&ticks_)); }
    int ticks_ = 0;

  private:
    static engine::Routine Loop(int* ticks) {
        for (;;) {
            co_await engine::WaitForSeconds(0.25f);
            ++*ticks;
        }
    }
};

// Steps one virtual frame per iteration of `state`, and sets the counter
// "allocations_per_frame" to the heap allocations of all those frames over their number.
inline void StepFramesCountingAllocations(benchmark::State& state, engine::Runtime& runtime) {
    std::int64_t frames = 0;
    const test::AllocationScope allocations;
    for (auto _ : state) {
        runtime.StepVirtualFrame();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(frames);
}

// Steps `countedFrames` frames on their own and counts their heap allocations, so that the
// benchmark's bookkeeping between iterations does not count, then steps one virtual frame per
// iteration of `state`; sets "allocations_per_frame" from the counted frames.
inline void StepFramesCountedApart(benchmark::State& state, engine::Runtime& runtime,
                                   int countedFrames) {
    std::size_t allocations = 0;
    {
        const test::AllocationScope counted;
        for (int i = 0; i < countedFrames; ++i) {
            runtime.StepVirtualFrame();
        }
        allocations = counted.Count();
    }
    for (auto _ : state) {
        runtime.StepVirtualFrame();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(countedFrames);
}

}  // namespace wumble::bench
