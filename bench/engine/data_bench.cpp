// Costs of the data layer: a preference set against the bare SQLite upsert it wraps (the store
// should stay within twice the bare cost), and a JSON dump and parse of a saved city.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"

namespace {

namespace fs = std::filesystem;

// Answers an empty folder of its own for one benchmark call. The process id keeps two programs
// running at once apart, and `name` keeps the benchmarks of one program apart.
fs::path FreshDir(const char* name) {
    const fs::path dir =
        fs::temp_directory_path() / ("wumble-bench-" + std::to_string(::getpid()) + "-" + name);
    // Clears what an earlier process with the same id may have left, so a run starts without rows.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A fixed set of keys, made before timing, shared by both sides of the comparison.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 64; ++i) {
            // 64 keys used in a ring: the first 64 sets insert rows, and later ones take the
            // update path.
            out.push_back("TASK_MERGE_HOUSEShanghai" + std::to_string(i));
        }
        return out;
    }();
    return keys;
}

const std::string& CityText() {
    static const std::string text(1800, 'c');
    return text;
}

void BM_PrefStoreSetInt(benchmark::State& state) {
    const fs::path dir = FreshDir("prefs-int");
    {
        // The inner block destroys the store before its folder is removed.
        auto store = engine::SqlitePrefStore::Open(dir);
        std::size_t i = 0;
        for (auto _ : state) {
            // At i = 65 this writes 65 to key 1, which held 1, so a repeated key gets a new value.
            benchmark::DoNotOptimize(
                store->SetInt(Keys()[i % Keys().size()], static_cast<std::int32_t>(i)));
            ++i;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefStoreSetInt);

void BM_PrefStoreSetCityText(benchmark::State& state) {
    const fs::path dir = FreshDir("prefs-text");
    {
        auto store = engine::SqlitePrefStore::Open(dir);
        for (auto _ : state) {
            benchmark::DoNotOptimize(store->SetString("ShanghaiCURRENT_CITY_DATA", CityText()));
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefStoreSetCityText);

// The same table, pragmas and statement as the store, driven directly.
class RawUpsert {
  public:
    explicit RawUpsert(const fs::path& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                     "type INTEGER NOT NULL, value)",
                     nullptr, nullptr, nullptr);
        // Prepared once and reused, so parsing the SQL stays out of the timed loop. The table has
        // to exist by now, since SQLite resolves its name while preparing.
        sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT (key) DO UPDATE SET type = excluded.type, "
                           "value = excluded.value",
                           -1, &upsert_, nullptr);
    }
    ~RawUpsert() {
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // one.
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    // A copy would finalize the same statement and close the same connection twice.
    RawUpsert(const RawUpsert&) = delete;
    RawUpsert& operator=(const RawUpsert&) = delete;

    bool Int(const std::string& key, int value) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the key must live
        // until Step returns. The pointer stays bound afterwards, which is harmless because both
        // setters bind all three parameters again.
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, 1);
        sqlite3_bind_int(upsert_, 3, value);
        return Step();
    }
    bool Text(const std::string& key, const std::string& value) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // The type column is 3 for text and 1 for integers.
        sqlite3_bind_int(upsert_, 2, 3);
        sqlite3_bind_text(upsert_, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        return Step();
    }

  private:
    // Runs the bound upsert as a transaction of its own. It yields no rows, so success is
    // SQLITE_DONE.
    bool Step() {
        const int rc = sqlite3_step(upsert_);
        // Without the reset, the next call's binds would be refused.
        sqlite3_reset(upsert_);
        return rc == SQLITE_DONE;
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void BM_RawUpsertInt(benchmark::State& state) {
    const fs::path dir = FreshDir("raw-int");
    {
        RawUpsert raw(dir / "raw.sqlite3");
        std::size_t i = 0;
        for (auto _ : state) {
            // Walks the keys and values in the same order as the store's benchmark, so the two
            // times compare.
            benchmark::DoNotOptimize(raw.Int(Keys()[i % Keys().size()], static_cast<int>(i)));
            ++i;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_RawUpsertInt);

void BM_RawUpsertCityText(benchmark::State& state) {
    const fs::path dir = FreshDir("raw-text");
    {
        RawUpsert raw(dir / "raw.sqlite3");
        const std::string key = "ShanghaiCURRENT_CITY_DATA";
        for (auto _ : state) {
            benchmark::DoNotOptimize(raw.Text(key, CityText()));
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_RawUpsertCityText);

}  // namespace

// A record shaped like a saved city: a few numbers, 25 slots and 50 discovery marks.
namespace bench_city {

enum class ChestType { normal = 0, mystery = 1, free = 2, puzzle = 3 };

struct Building {
    int id = 0;
    bool isUnpacked = false;
    ChestType type = ChestType::normal;
};
WUMBLE_RECORD(Building, id, isUnpacked, type)

struct City {
    int city = 0;
    std::int64_t coins = 0;
    int maxLevel = 1;
    int buyCount = 0;
    float cash = 0.0f;
    std::vector<Building> buildings;
    std::vector<int> BuildingGot;
};
WUMBLE_RECORD(City, city, coins, maxLevel, buyCount, cash, buildings, BuildingGot)

City Sample() {
    City c;
    // Too large for 32 bits, so the dump carries a full 64-bit number.
    c.coins = 123456789012;
    c.maxLevel = 17;
    c.buyCount = 240;
    c.cash = 12.34f;
    for (int i = 0; i < 25; ++i) {
        // Mixes the slots: i = 0 gives id 0, unpacked, normal; i = 1 gives id 10002, packed,
        // mystery. Nine of the 25 slots get id 0.
        c.buildings.push_back(
            Building{i % 3 == 0 ? 0 : 10001 + i, i % 2 == 0, static_cast<ChestType>(i % 4)});
    }
    for (int i = 0; i < 50; ++i) {
        // The first 17 marks are set, matching maxLevel, and the other 33 are 0.
        c.BuildingGot.push_back(i < 17 ? 1 : 0);
    }
    return c;
}

}  // namespace bench_city

namespace {

void BM_CityDump(benchmark::State& state) {
    const bench_city::City city = bench_city::Sample();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = engine::json::Dump(city);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CityDump);

void BM_CityParse(benchmark::State& state) {
    // Dumped once before the loop, so only parsing is timed.
    const std::string text = engine::json::Dump(bench_city::Sample());
    for (auto _ : state) {
        auto city = engine::json::Parse<bench_city::City>(text);
        benchmark::DoNotOptimize(city);
    }
}
BENCHMARK(BM_CityParse);

// Keeps each run's time so the store-to-bare ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Skips the mean and median rows that repetitions add, and failed runs, which have no
            // usable time.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // Time per iteration in the benchmark's own unit, so both sides of a ratio must
                // use the same unit. With repetitions, the last run replaces the earlier ones.
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        // Passes the runs on, or the usual table would not be printed.
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* store, const char* raw) const {
        const auto s = times_.find(store);
        const auto r = times_.find(raw);
        // A benchmark left out by a filter has no entry, so its ratio is skipped; the last test
        // prevents a division by zero.
        if (s == times_.end() || r == times_.end() || r->second <= 0) {
            return;
        }
        const double ratio = s->second / r->second;
        // Times of 30 and 20 print 1.50x, within. The verdict uses the unrounded ratio, so 2.004
        // prints as 2.00x but NOT within.
        std::printf("%s / %s = %.2fx (%s 2x)\n", store, raw, ratio,
                    ratio <= 2.0 ? "within" : "NOT within");
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN because the reporter must outlive the run to print the
// ratios. A ratio above 2 does not change the exit code.
int main(int argc, char** argv) {
    // Takes the flags it knows out of argv; whatever is left counts as unrecognized below.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions exactly, or no ratio is printed.
    reporter.PrintRatio("BM_PrefStoreSetInt", "BM_RawUpsertInt");
    reporter.PrintRatio("BM_PrefStoreSetCityText", "BM_RawUpsertCityText");
    benchmark::Shutdown();
    return 0;
}
