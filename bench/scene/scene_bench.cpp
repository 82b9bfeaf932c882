// The scene's frame over ten active objects, each with a behaviour and a waiting routine, and
// `idle` objects below them that carry a picture and no behaviour, as most of a screen's objects
// do. The frame must cost what the ten do: the same time with 0 and with 1 000 idle objects, and
// nothing allocated.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/steady_frames.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/graphic.hpp"

namespace {

constexpr int kActiveObjects = 10;

using wumble::bench::Spinner;
using wumble::bench::Waiter;

void BM_IdleObjectsUnderActiveOnes(benchmark::State& state) {
    const auto idle = static_cast<int>(state.range(0));
    engine::Runtime runtime(wumble::bench::EngineOnlyOptions());
    engine::Scene& scene = runtime.scene();
    engine::GameObject& root = scene.CreateObject("Root");
    for (int i = 0; i < kActiveObjects; ++i) {
        engine::GameObject& active = root.CreateChild("Active" + std::to_string(i));
        active.AddComponent<Spinner>();
        active.AddComponent<Waiter>();
        for (int j = 0; j < idle / kActiveObjects; ++j) {
            active.CreateChild("Idle" + std::to_string(j)).AddComponent<engine::Image>();
        }
    }
    for (int i = 0; i < 120; ++i) {
        runtime.StepVirtualFrame();
    }
    wumble::bench::StepFramesCountingAllocations(state, runtime);
    state.counters["idle_objects"] = idle;
    state.counters["updated_components"] = static_cast<double>(scene.lastUpdateCount());
}
BENCHMARK(BM_IdleObjectsUnderActiveOnes)->Arg(0)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
