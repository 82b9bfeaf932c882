#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/resources/resources.hpp"
#include "game/data/static_data_manager.hpp"

// The game's tables for benchmark programs (WUMBLE_SOURCE_DIR is defined for each of them).
namespace wumble::bench {

// Reads resources from this checkout's assets, unless WUMBLE_ASSETS names other ones.
inline void UseRepositoryAssets() {
    if (std::getenv("WUMBLE_ASSETS") == nullptr) {
        engine::Resources::Instance().SetRoot(std::string(WUMBLE_SOURCE_DIR) + "/assets");
    }
}

// Per iteration of `state`, all six shipped tables read and parsed into a registry of its own, as
// the first start-up access does. A table that fails to load ends the run with its message.
inline void LoadAllTables(benchmark::State& state) {
    UseRepositoryAssets();
    for (auto _ : state) {
        WumbleStaticDataManager registry;
        registry.Init();
        if (!registry.LoadFailures().empty()) {
            state.SkipWithError(registry.LoadFailures().front().Message().c_str());
            break;
        }
        benchmark::DoNotOptimize(registry.getDictCount("Launguage"));
    }
}

}  // namespace wumble::bench
