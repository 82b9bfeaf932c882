#include <benchmark/benchmark.h>

#include "engine/resources/resources.hpp"
#include "game/art/art.hpp"

namespace wumble {
namespace {

// The start-up cost of drawing and registering every picture.
void BM_RegisterAllSprites(benchmark::State& state) {
    for (auto _ : state) {
        RegisterAllSprites(1.0f);
        engine::Resources::Instance().ClearSprites();
    }
}
BENCHMARK(BM_RegisterAllSprites)->Unit(benchmark::kMillisecond);

void BM_DrawCreature(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawCreature(level, 160));
    }
}
BENCHMARK(BM_DrawCreature)->Arg(1)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_MainBackground(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawUi("main_background", 1.0f));
    }
}
BENCHMARK(BM_MainBackground)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wumble

BENCHMARK_MAIN();
