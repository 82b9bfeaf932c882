// Start-up (the six static tables, the current city loaded or made) and the periodic city save.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/tables.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "game/board/city_manager.hpp"
#include "game/data/static_data_manager.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

class BenchCityManager : public wumble::CityManager {
  public:
    BenchCityManager() = default;
};

void UseRepoAssets() {
    wumble::bench::UseRepositoryAssets();
    engine::log::SetSinkLevel(engine::log::Level::Error);
}

// A city in mid-game: every slot holds an unpacked building of a mixed level.
std::string MidGameCity() {
    engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
    BenchCityManager manager;
    for (std::int32_t i = 0; i < 25; ++i) {
        manager.SetBuilding(i, std::make_shared<wumble::Building>(10001 + (i * 7) % 30, true,
                                                                  wumble::ChestType::normal));
        manager.Merge(1 + i % 20);
    }
    manager.SetLevel(17);
    manager.AddExp(123456);
    manager.Save(true);
    return engine::Prefs().GetString("ShanghaiCURRENT_CITY_DATA");
}

// All six tables into a registry of its own, as the first start-up access does.
void BM_LoadStaticTables(benchmark::State& state) {
    UseRepoAssets();
    wumble::bench::LoadAllTables(state);
}
BENCHMARK(BM_LoadStaticTables)->Unit(benchmark::kMicrosecond);

// The city manager's first use: a saved mid-game city read (arg 1) or a new city made (arg 0).
void BM_LoadCity(benchmark::State& state) {
    UseRepoAssets();
    (void)wumble::WumbleStaticDataManager::Instance();
    const bool saved = state.range(0) == 1;
    const std::string text = MidGameCity();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<engine::MemoryPrefStore>();
        if (saved) {
            store->SetString("ShanghaiCURRENT_CITY_DATA", text);
        }
        engine::SetPrefStore(std::move(store));
        state.ResumeTiming();
        BenchCityManager manager;
        benchmark::DoNotOptimize(manager.GetIncrease());
    }
}
BENCHMARK(BM_LoadCity)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The 5-second save of a changed mid-game city into the SQLite store.
void BM_PeriodicSave(benchmark::State& state) {
    UseRepoAssets();
    (void)wumble::WumbleStaticDataManager::Instance();
    const std::string text = MidGameCity();
    const wumble::test::TempDir folder("wumble-bench-city");
    if (!folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        auto store = engine::SqlitePrefStore::Open(folder.path());
        if (!store) {
            state.SkipWithError("no SQLite store");
            return;
        }
        store->SetString("ShanghaiCURRENT_CITY_DATA", text);
        engine::SetPrefStore(std::move(store));
        BenchCityManager manager;
        for (auto _ : state) {
            manager.AddExp(1);
            manager.Save(false);
        }
        engine::SetPrefStore(nullptr);
    }
}
BENCHMARK(BM_PeriodicSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
