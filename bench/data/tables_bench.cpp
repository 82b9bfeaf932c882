#include <benchmark/benchmark.h>

#include "bench/support/tables.hpp"
#include "game/data/static_data_manager.hpp"

namespace {

// Start-up of the tables: read and parse all six shipped tables into a fresh registry.
void BM_LoadAllTables(benchmark::State& state) {
    wumble::bench::LoadAllTables(state);
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

// A title lookup walks the language rows; the worst case is a title that matches none.
void BM_TranslateUnknownTitle(benchmark::State& state) {
    wumble::bench::UseRepositoryAssets();
    wumble::WumbleStaticDataManager registry;
    registry.Init();
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.getDictDataByStr<wumble::LanguageSData>("No such text"));
    }
}
BENCHMARK(BM_TranslateUnknownTitle);

}  // namespace

BENCHMARK_MAIN();
