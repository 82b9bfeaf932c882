#pragma once

#include <iosfwd>

#include "app/command_line.hpp"

namespace app {

// The whole program after its command line: folders and log, the random seed, the preference
// store, the runtime with the scene, then the window loop, the headless real-time loop or the
// script console. Answers the process's exit code. `out` receives the console's answers and
// nothing else; `err` receives the few lines meant for the person at the terminal.
int RunWumble(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
