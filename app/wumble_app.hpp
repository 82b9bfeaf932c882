#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "engine/console/command_registry.hpp"
#include "engine/paths/paths.hpp"

namespace engine {
class Runtime;
}  // namespace engine

namespace app {

// What the hooks may read of the program's set-up, and the run's console registry, into which
// they register their commands and `state` members (the console answers from it in script mode).
struct HookContext {
    const Options& options;
    const engine::paths::Folders& folders;
    engine::console::CommandRegistry& commands;
};

// Where the game plugs into the program. Each runs once; buildScene and shutdown after the
// folders, the log, the seed and the preference store are ready.
struct AppHooks {
    // Runs first, before the window opens: work that may go on beside the program's start-up.
    std::function<void()> prepare;
    // Builds the scene the program starts with. Default: the demo scene. An answered text is a
    // start-up failure: the program logs it, prints it and exits 1.
    std::function<std::optional<std::string>(engine::Runtime&, const HookContext&)> buildScene;
    // Runs once after the loop or the console ended, while the scene still exists (background
    // services stop here so that none of their callbacks outlives the scene).
    std::function<void()> shutdown;
};

// The hooks of the program as it ships now: the demo scene, no extra commands.
[[nodiscard]] AppHooks DefaultHooks();

// The whole program after its command line: folders and log, the random seed, the preference
// store, the runtime with the scene, then the window loop, the headless real-time loop or the
// script console. Answers the process's exit code. `out` receives the console's answers and
// nothing else; `err` receives the few lines meant for the person at the terminal.
int RunWumble(const Options& options, std::ostream& out, std::ostream& err,
              const AppHooks& hooks = DefaultHooks());

}  // namespace app
