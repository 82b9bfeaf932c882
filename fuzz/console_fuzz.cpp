// The script console over the game's main scene: every line of any input gets exactly one
// answer, a JSON object with "ok", and the game goes on. Lines that end the run, write files or
// run more than a few frames are left out (their arguments are read by the same parsers).
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/game_hooks.hpp"
#include "engine/console/command_line.hpp"
#include "engine/console/command_registry.hpp"
#include "engine/paths/paths.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/runtime/runtime.hpp"

namespace {

// At most this many frames per line, so that one input stays quick.
constexpr double kMaxFramesPerLine = 3.0;

struct Game {
    Game() {
        folders.data = std::filesystem::temp_directory_path() /
                       ("wumble-fuzz-console-" + std::to_string(::getpid()));
        folders.logs = folders.data;
        folders.cache = folders.data;
        engine::paths::EnsurePrivateDir(folders.data);
        engine::RuntimeOptions runtimeOptions;
        runtimeOptions.virtualClock = true;
        runtime = std::make_unique<engine::Runtime>(runtimeOptions);
        engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        hooks = app::GameHooks();
        if (hooks.buildScene(*runtime, app::HookContext{options, folders, commands})) {
            std::abort();
        }
        console = std::make_unique<app::Console>(*runtime, &engine::Prefs(), commands);
        runtime->StepVirtualFrame();
    }

    app::Options options;
    engine::paths::Folders folders;
    engine::console::CommandRegistry commands;
    std::unique_ptr<engine::Runtime> runtime;
    app::AppHooks hooks;
    std::unique_ptr<app::Console> console;
};

bool LeftOut(const engine::console::CommandLine& line) {
    const std::string_view name = line.name;
    if (name == "quit" || name == "screenshot" || name == "save" || name == "pause") {
        return true;
    }
    if ((name == "advance" || name == "frames") && !line.args.empty()) {
        const auto amount = engine::console::ParseNumber(line.args[0]);
        const double frames = name == "advance" && amount ? *amount * 60.0 : amount.value_or(0);
        return !(frames <= kMaxFramesPerLine);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto line = engine::console::CommandLine::Parse(text);
        if (line.name.empty() || LeftOut(line)) {
            continue;
        }
        const auto answer = game.console->Execute(text);
        if (!answer) {
            continue;  // a comment line
        }
        const auto reply = nlohmann::json::parse(*answer, nullptr, false);
        if (reply.is_discarded() || !reply.is_object() || !reply.contains("ok") ||
            answer->find('\n') != std::string::npos) {
            __builtin_trap();  // one line of JSON with "ok", always
        }
        if (const auto position = reply.find("position"); position != reply.end()) {
            for (const auto& coordinate : *position) {
                if (!coordinate.is_number()) {
                    __builtin_trap();  // a position is two numbers (JSON has no infinity)
                }
            }
        }
    }
    return 0;
}
