// The script console's `advance` over the full board (25 open producing pieces, level 20) as the
// program runs it: the game program itself on a data folder holding the saved board. Reports
// how many times faster than real time the game time ran, from the answer's "wall" seconds (the
// program's start-up is left out), and the pieces the board showed:
//  - BM_AdvanceSimulated: `advance 36000` with --simulate (target: 10 000 times at least);
//  - BM_AdvanceDurable: `advance 3600` with every frame's sets committed to the file (target:
//    2 000 times at least).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/prefs/sqlite_pref_store.hpp"
#include "game/board/level_progress.hpp"
#include "game/save/pref_keys.hpp"
#include "tests/support/shell_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the game program on `script` in `root` (its data folder and the log's), as a tester runs
// it; answers its standard output, or nothing when it did not end with 0.
std::optional<std::string> RunGame(const fs::path& root, const std::string& script, bool simulate) {
    const fs::path file = root / "script.txt";
    std::ofstream(file) << script;
    const std::string command = "XDG_STATE_HOME='" + (root / "state").string() + "' '" +
                                WUMBLE_BINARY + "' --script '" + file.string() + "' --data-dir '" +
                                (root / "data").string() + "' --seed 7" +
                                (simulate ? " --simulate" : "");
    wumble::test::ShellRun run = wumble::test::Shell(command);
    if (run.status != 0) {
        return std::nullopt;
    }
    return std::move(run.out);
}

// A folder of its own whose store holds a full board: a first run makes the player's store (and
// accepts the launch page's consent, as a returning player has), then its saved city is given level
// 20 and 25 open pieces of levels 1-20.
fs::path PrepareFolder(const char* name) {
    const fs::path root =
        fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    if (!RunGame(root, "tap playButton\nlaunch wait\n", false)) {
        return {};
    }
    const auto store = engine::SqlitePrefStore::Open(root / "data");
    const std::string key = wumble::prefkeys::CityPlusName(store->GetString("CURRENT_CITY"),
                                                           wumble::prefkeys::CURRENT_CITY_DATA);
    json city = json::parse(store->GetString(key));
    city["level"] = 20;
    city["maxLevel"] = 20;
    city["exp"] = wumble::LevelProgress::getTotalExpByLevel(20);
    for (int i = 0; i < 25; ++i) {
        city["buildings"][static_cast<std::size_t>(i)] = {
            {"id", 10001 + i % 20}, {"isUnpacked", true}, {"type", 0}};
    }
    store->SetString(key, city.dump());
    return root;
}

void Advance(benchmark::State& state, const char* name, int seconds, bool simulate) {
    const fs::path root = PrepareFolder(name);
    if (root.empty()) {
        state.SkipWithError("the game did not make its store");
        return;
    }
    double wall = 0.0;
    int pieces = 0;
    for (auto _ : state) {
        const auto answers =
            RunGame(root, "advance " + std::to_string(seconds) + "\nstate\n", simulate);
        if (!answers) {
            state.SkipWithError("the game did not run");
            break;
        }
        std::istringstream lines(*answers);
        std::string advance;
        std::string stateLine;
        std::getline(lines, advance);
        std::getline(lines, stateLine);
        wall += json::parse(advance).at("wall").get<double>();
        pieces = 0;
        const json board = json::parse(stateLine);
        for (const json& slot : board.at("slots")) {
            pieces += slot.at("piece").is_null() ? 0 : 1;
        }
    }
    fs::remove_all(root);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["wall_seconds"] = wall / runs;
    state.counters["times_real_time"] = static_cast<double>(seconds) * runs / wall;
    state.counters["pieces"] = pieces;
}

// Ten hours of game time in a balance run.
void BM_AdvanceSimulated(benchmark::State& state) {
    Advance(state, "wumble-bench-simulated", 36000, true);
}
BENCHMARK(BM_AdvanceSimulated)->Iterations(1)->Unit(benchmark::kSecond);

// An hour of game time with the store written through.
void BM_AdvanceDurable(benchmark::State& state) {
    Advance(state, "wumble-bench-durable", 3600, false);
}
BENCHMARK(BM_AdvanceDurable)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
