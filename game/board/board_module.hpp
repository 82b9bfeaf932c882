#pragma once

namespace wumble {

class GameContext;

// The board folder's entry point: the board's slots as the BoardSlots service (read by the
// router's no-slot tip). The board's objects are built by the main scene.
void InstallBoard(GameContext& context);

}  // namespace wumble
