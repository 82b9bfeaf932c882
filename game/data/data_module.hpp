#pragma once

namespace wumble {

class GameContext;

// The static-data folder's entry point: the country reader's environment (the stored choice and
// consent, the device's country from the Android side) and the tables; a creature ladder that
// cannot load refuses the start, since running on without it would show an empty board and could
// overwrite the player's city with it.
void InstallData(GameContext& context);

}  // namespace wumble
