#pragma once

#include "app/wumble_app.hpp"

namespace app {

// The hooks of the game as it ships: one run's GameContext, the game folders' entry points in
// order, and the context's shutdown when the run ends.
[[nodiscard]] AppHooks GameHooks();

}  // namespace app
