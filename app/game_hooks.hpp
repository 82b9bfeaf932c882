#pragma once

#include <span>

#include "app/wumble_app.hpp"

namespace wumble {
class GameContext;
}

namespace app {

using EntryPoint = void (*)(wumble::GameContext&);

// The game folders' entry points in the order GameHooks calls them (lowest folder first), for
// programs that measure the game with some of them left out.
[[nodiscard]] std::span<const EntryPoint> GameEntryPoints();

// The hooks of the game as it ships: one run's GameContext, the game folders' entry points in
// order, and the context's shutdown when the run ends.
[[nodiscard]] AppHooks GameHooks();

}  // namespace app
