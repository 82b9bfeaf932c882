#pragma once

namespace engine {
class GameObject;
}  // namespace engine

#include <vector>

#include "game/ui/router_manager.hpp"

namespace wumble::scene {

// Builds the boosts and auto-merge into the main scene's `root` (after the board, the box button
// and the drag layer): BuffManager and its labels (the double-income control in the top bar, the
// better-box and faster-box icons, the auto-merge button's time), AutoMerge with its button,
// bubble and dialog, the FasterBox and BetterBox panels, the TV (TvAd), the idle hints (AFKTips),
// and the DoubleIncome and DoubleRewardUI dialogs.
void BuildBoosts(engine::GameObject& root);

// Registers the router's screens of what BuildBoosts built in the main scene `home`: the
// double-income dialog, the double-reward dialog (the coins and the source as the screen's
// amount and kind) and the crazy-mode tip (the faster-box panel, not counting down, not from a
// gift). Each stays registered while its answer lives.
[[nodiscard]] std::vector<ScreenRegistration> RegisterBoostScreens(engine::GameObject& home);

}  // namespace wumble::scene
