#pragma once

#include <benchmark/benchmark.h>

#include <concepts>

#include "engine/runtime/runtime.hpp"

namespace wumble::bench {

// Times the opening of a page: each iteration of `state` calls `open` and steps the frame that
// starts and lays out what it made; `close` and the frame that destroys it run outside the timing,
// so every iteration opens the page from closed.
template <std::invocable Open, std::invocable Close>
void TimePageOpens(benchmark::State& state, engine::Runtime& runtime, Open open, Close close) {
    for (auto _ : state) {
        open();
        runtime.StepVirtualFrame();
        state.PauseTiming();
        close();
        runtime.StepVirtualFrame();
        state.ResumeTiming();
    }
}

}  // namespace wumble::bench
