// The bot's day as a balance run plays it: the game program itself with --simulate on a new data
// folder past the launch page, `bot play 86400` (target: 10 s at most). The time is the whole
// program's, start-up included; the counters are the play's summary, so a run that played nothing
// shows it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

void BM_BotDaySimulated(benchmark::State& state) {
    const fs::path root =
        fs::temp_directory_path() / ("wumble-bench-bot-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root);
        fs::create_directories(root);
        // A new player: past the launch page through its play button first.
        std::ofstream(root / "script.txt") << "tap playButton\nlaunch wait\nbot play 86400\n";
        const std::string command =
            "XDG_STATE_HOME='" + (root / "state").string() + "' '" + WUMBLE_BINARY +
            "' --script '" + (root / "script.txt").string() + "' --simulate --seed 7 --data-dir '" +
            (root / "data").string() + "'";
        state.ResumeTiming();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("cannot run the game program");
            break;
        }
        std::string out;
        char buffer[4096];
        for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        state.PauseTiming();
        // The last answer is the bot's summary.
        const std::size_t last = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
        const nlohmann::json summary = nlohmann::json::parse(
            last == std::string::npos ? out : out.substr(last + 1), nullptr, false);
        if (status != 0 || !summary.is_object() || summary.value("ok", false) != true) {
            state.SkipWithError("the play failed");
            break;
        }
        state.counters["level"] = summary.value("level", 0);
        state.counters["merges"] = summary.value("merges", 0);
        state.counters["purchases"] = summary.value("purchases", 0);
        state.ResumeTiming();
    }
    fs::remove_all(root);
}
BENCHMARK(BM_BotDaySimulated)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
