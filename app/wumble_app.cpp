#include "app/wumble_app.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>

#include "app/console.hpp"
#include "app/demo_scene.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/debug/save_transfer.hpp"

namespace app {

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnStopSignal(int /*signal*/) {
    g_stop.store(true);
}

// SIGINT and SIGTERM end the real-time loop, which then quits as `quit` does.
void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Whether a window can be shown. Without an X or Wayland display SDL falls back to an offscreen
// driver whose window nobody sees, so the environment decides unless a video driver was chosen
// by hand (SDL_VIDEODRIVER).
bool HasDisplay(const engine::paths::EnvLookup& env) {
    const auto set = [&env](std::string_view name) {
        const auto value = env(name);
        return value.has_value() && !value->empty();
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void NoDisplay(std::ostream& err, std::string why) {
    std::replace(why.begin(), why.end(), '\n', ' ');
    engine::log::Error("wumble: no window: " + why);
    err << "wumble: no display available (" << why << "); run with --headless or --script FILE\n";
}

// --export-save and --import-save: on the data folder's durable store only (never a stand-in
// in memory, which would export nothing or import into nothing).
int TransferSave(const Options& options, const std::filesystem::path& dataFolder, std::ostream& out,
                 std::ostream& err) {
    const auto store = engine::SqlitePrefStore::Open(dataFolder);
    if (!store) {
        err << "wumble: cannot open the saved game in " << dataFolder.string() << '\n';
        return 1;
    }
    const wumble::debug::SaveResult result =
        options.exportSave ? wumble::debug::ExportSave(*store, *options.exportSave)
                           : wumble::debug::ImportSave(*store, *options.importSave, dataFolder);
    if (!result) {
        err << "wumble: " << result.error << '\n';
        return 1;
    }
    if (options.exportSave) {
        out << "wumble: exported " << result.keys << " keys to " << options.exportSave->string()
            << '\n';
    } else {
        out << "wumble: imported " << result.keys << " keys; the previous save is in "
            << result.backup.string() << '\n';
    }
    return 0;
}

}  // namespace

AppHooks DefaultHooks() {
    AppHooks hooks;
    hooks.buildScene = [](engine::Runtime& runtime,
                          const HookContext&) -> std::optional<std::string> {
        BuildDemoScene(runtime.scene(), runtime.tweens());
        return std::nullopt;
    };
    return hooks;
}

int RunWumble(const Options& options, std::ostream& out, std::ostream& err, const AppHooks& hooks) {
    if (hooks.prepare) {
        hooks.prepare();
    }
    if (!options.script) {
        // Early, so that a stop asked for during start-up still ends in a clean quit.
        InstallStopHandlers();
    }
    const auto env = engine::paths::SystemEnvironment();
    const engine::paths::Folders folders = engine::paths::ResolveFolders(options.dataDir, env);

    // Logs go to their file (or standard error when it cannot be opened), never to standard
    // output, which carries only the console's answers.
    if (const auto made = engine::paths::EnsurePrivateDir(folders.logs); !made) {
        err << "wumble: cannot use the log folder " << folders.logs.string() << ": " << made.error
            << '\n';
    } else {
        engine::log::ConfigureFileLog(folders.logs / "wumble.log");
    }
    if (const auto made = engine::paths::EnsurePrivateDir(folders.data); !made) {
        engine::log::Error("wumble: cannot use the data folder " + folders.data.string() + ": " +
                           made.error);
        err << "wumble: cannot use the data folder " << folders.data.string() << ": " << made.error
            << '\n';
        return 1;
    }

    if (options.exportSave || options.importSave) {
        return TransferSave(options, folders.data, out, err);
    }

    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (options.script) {
        if (*options.script == "-") {
            script = &std::cin;
        } else {
            scriptFile.open(*options.script);
            if (!scriptFile) {
                err << "wumble: cannot read the script " << *options.script << '\n';
                return 2;
            }
            script = &scriptFile;
        }
    }

    engine::RuntimeOptions runtimeOptions;
    runtimeOptions.windowWidth = options.windowWidth;
    runtimeOptions.windowHeight = options.windowHeight;
    runtimeOptions.virtualClock = options.script.has_value();
    runtimeOptions.renderer = options.renderer;
    auto runtime = std::make_unique<engine::Runtime>(runtimeOptions);

    const std::uint64_t seed =
        options.seed ? *options.seed
                     : static_cast<std::uint64_t>(engine::Clock::Instance().NowUtcMilliseconds());
    engine::Random::Instance().Seed(seed);

    if (!options.headless) {
        if (!HasDisplay(env)) {
            NoDisplay(err, "DISPLAY and WAYLAND_DISPLAY are not set");
            return 1;
        }
        std::string why;
        if (!runtime->OpenWindow(why)) {
            NoDisplay(err, why);
            return 1;
        }
    }

    // The player's data must be kept: a game that could not save would lose every set.
    std::string whyNot;
    auto store = engine::SqlitePrefStore::Open(folders.data, &whyNot,
                                               options.simulate
                                                   ? engine::SqlitePrefStore::Writes::AtWriteBack
                                                   : engine::SqlitePrefStore::Writes::Through);
    if (!store) {
        std::replace(whyNot.begin(), whyNot.end(), '\n', ' ');
        engine::log::Error("wumble: cannot use the data folder " + folders.data.string() + ": " +
                           whyNot);
        err << "wumble: cannot use the data folder " << folders.data.string() << ": " << whyNot
            << '\n';
        return 1;
    }
    engine::SetPrefStore(std::move(store));
    // The seed is logged so that a run without --seed can be replayed.
    engine::log::Info("wumble: started, data in " + folders.data.string() + ", seed " +
                      std::to_string(seed));
    engine::log::Info("Renderer: " + runtime->rendererName());

    engine::console::CommandRegistry commands;
    if (hooks.buildScene) {
        if (const auto failure =
                hooks.buildScene(*runtime, HookContext{options, folders, commands})) {
            engine::log::Error("wumble: cannot start: " + *failure);
            err << "wumble: cannot start: " << *failure << '\n';
            if (hooks.shutdown) {
                hooks.shutdown();
            }
            runtime.reset();
            engine::SetPrefStore(nullptr);
            return 1;
        }
    }

    int exitCode = 0;
    if (script != nullptr) {
        Console console(*runtime, &engine::Prefs(), commands);
        exitCode = console.Run(*script, out);
    } else {
        runtime->RunRealtime(g_stop, options.quitAfterFrames);
    }
    if (hooks.shutdown) {
        hooks.shutdown();
    }
    engine::log::Info("wumble: quit");
    runtime.reset();
    // The store closes after the scene, whose quit and destroy hooks may still write to it; a
    // simulation's store writes the run back then.
    if (!engine::Prefs().WriteBack()) {
        err << "wumble: the run's data could not be written back to " << folders.data.string()
            << '\n';
        exitCode = exitCode == 0 ? 1 : exitCode;
    }
    engine::SetPrefStore(nullptr);
    return exitCode;
}

}  // namespace app
