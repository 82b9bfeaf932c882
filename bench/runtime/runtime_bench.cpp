// One frame of the frame loop over a steady scene: 200 objects with a behaviour each, 100 running
// tweens and 25 waiting routines. Reports the engine's time per active component per frame
// (target: 50 ns at most) and the heap allocations of a steady frame (target: none).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/steady_frames.hpp"
#include "engine/runtime/runtime.hpp"

namespace {

constexpr int kObjects = 200;
constexpr int kTweens = 100;
constexpr int kRoutines = 25;

using wumble::bench::Spinner;
using wumble::bench::Waiter;

void BM_SteadyFrame(benchmark::State& state) {
    engine::Runtime runtime(wumble::bench::EngineOnlyOptions());
    engine::Scene& scene = runtime.scene();
    engine::GameObject& root = scene.CreateObject("Root");
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kObjects; ++i) {
        engine::GameObject& object = root.CreateChild("Object" + std::to_string(i));
        if (i < kRoutines) {
            object.AddComponent<Waiter>();
        } else {
            object.AddComponent<Spinner>();
        }
        if (i < kTweens) {
            float* value = &values[static_cast<std::size_t>(i)];
            runtime.tweens()
                .FromTo<float>([value](float v) { *value = v; }, 0.0f, 1.0f, 1.0f)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetTarget(&object);
        }
    }
    // Warm-up: starts run, pools and snapshot buffers reach their steady size.
    for (int i = 0; i < 120; ++i) {
        runtime.StepVirtualFrame();
    }
    const std::size_t active = scene.lastUpdateCount();

    wumble::bench::StepFramesCountingAllocations(state, runtime);
    state.counters["active_components"] = static_cast<double>(active);
    state.counters["time_per_active_component"] = benchmark::Counter(
        static_cast<double>(active),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_SteadyFrame);

}  // namespace

BENCHMARK_MAIN();
