#pragma once

namespace wumble {

class GameContext;

namespace scene {

// The main scene's entry point, the last of the game's: the sprites, the UI frame, the main
// scene with its exception logger, the sound object (the settings page flips its switches, so it
// exists before the page opens), the locale and the screen adaptation (the board laid out as
// interface: the grid centred, its scale the level progress's), and the console's board state
// (cityName, city, coins, cash, income, level, xp, allXP, gridLevel, slots, spawner, labels,
// dialog) and its commands `drag A B|trash` and `tapslot N`.
void InstallScene(GameContext& context);

}  // namespace scene
}  // namespace wumble
