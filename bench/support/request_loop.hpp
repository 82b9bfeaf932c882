#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "engine/core/main_queue.hpp"

// The loop of the sequential request benchmarks, shared by the yardstick and the paths measured
// against it so that both count the same.
namespace wumble::bench {

// Per iteration of `state`, `postMany(count)` sends `count` requests one after another and
// answers how many of them did not succeed. A run with any failure ends with the error "some
// requests failed"; the counter "requests_per_second" is the requests over the run's time.
template <class PostMany>
void RunSequentialRequests(benchmark::State& state, int count, PostMany postMany) {
    std::int64_t failures = 0;
    for (auto _ : state) {
        failures += postMany(count);
    }
    if (failures > 0) {
        state.SkipWithError("some requests failed");
    }
    state.counters["requests_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}

// The frame loop's part of a request: drains the main queue until a delivered answer set `done`.
inline void DrainUntil(const bool& done) {
    while (!done) {
        if (engine::MainQueue::Instance().Drain() == 0) {
            std::this_thread::yield();
        }
    }
}

}  // namespace wumble::bench
