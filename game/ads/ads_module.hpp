#pragma once

#include <nlohmann/json.hpp>

#include "engine/console/command_line.hpp"

namespace platform {
class SimulatedAdNetwork;
}

namespace wumble {

class GameContext;

// The ads folder's entry point: the simulated ad network (settings from "ads.json" in the data
// folder: "sdk_key", "fill_rate", "load_seconds") as the process's ad SDK for the run, the
// persistent "Ads" object (the Ads service, the ad manager, the pacing) and the "SimulatedAd"
// screen, the console's `ads` command and the `state` member "ad".
void InstallAds(GameContext& context);

namespace ads {

// The file of the simulated network's settings in the data folder.
inline constexpr const char* kSettingsFile = "ads.json";

// `ads`, `ads next reward|noreward|nofill|fail|click|clear`, `ads skip` against `network`.
[[nodiscard]] engine::console::Reply AdsCommand(platform::SimulatedAdNetwork& network,
                                                const engine::console::CommandLine& line);
// The showing ad: null, or {"unit","placement","remaining"}.
[[nodiscard]] nlohmann::ordered_json ShowingState(const platform::SimulatedAdNetwork& network);

}  // namespace ads

}  // namespace wumble
