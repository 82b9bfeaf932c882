#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/resources/resources.hpp"
#include "game/data/static_data_manager.hpp"

namespace {

void UseRepositoryAssets() {
    if (std::getenv("WUMBLE_ASSETS") == nullptr) {
        engine::Resources::Instance().SetRoot(std::string(WUMBLE_SOURCE_DIR) + "/assets");
    }
}

// Start-up of the tables: read and parse all six shipped tables into a fresh registry.
void BM_LoadAllTables(benchmark::State& state) {
    UseRepositoryAssets();
    for (auto _ : state) {
        wumble::WumbleStaticDataManager registry;
        registry.Init();
        if (!registry.LoadFailures().empty()) {
            state.SkipWithError(registry.LoadFailures().front().Message().c_str());
            break;
        }
        benchmark::DoNotOptimize(registry.getDictCount("Launguage"));
    }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

// A title lookup walks the language rows; the worst case is a title that matches none.
void BM_TranslateUnknownTitle(benchmark::State& state) {
    UseRepositoryAssets();
    wumble::WumbleStaticDataManager registry;
    registry.Init();
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.getDictDataByStr<wumble::LanguageSData>("No such text"));
    }
}
BENCHMARK(BM_TranslateUnknownTitle);

}  // namespace

BENCHMARK_MAIN();
