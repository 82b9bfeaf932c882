#pragma once

#include "app/wumble_app.hpp"

namespace app {

// The hooks of the game as it ships: the Android side, the static tables (a creature ladder that
// cannot load stops the program), the start-up hooks of the main scene, and the game's console
// commands and state members.
[[nodiscard]] AppHooks GameHooks();

}  // namespace app
