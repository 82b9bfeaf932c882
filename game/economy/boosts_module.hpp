#pragma once

#include <nlohmann/json.hpp>

namespace wumble {

class GameContext;

// The boosts' console part: the `state` member "boosts".
void InstallBoosts(GameContext& context);

// The `state` member "boosts": each timed boost's whole seconds left (0 when off) and the
// permanent boosts' sums by type, {"doubleIncome":S,"betterBox":S,"fasterBox":S,"autoMerge":S,
// "permanent":{"Increace":F,"Mystery":F,"DoubleCrit":F}}.
void AddBoostsState(nlohmann::ordered_json& state);

}  // namespace wumble
