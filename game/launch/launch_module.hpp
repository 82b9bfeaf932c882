#pragma once

#include <nlohmann/json.hpp>

namespace wumble {

class GameContext;

// The launch folder's entry point: the system browser (the desktop's handler with the addresses
// of "links.json" in the data folder) as the WebPages provider, and the `state` member "launch".
// The launch page itself is built by the scene (its template "LaunchPage").
void InstallLaunch(GameContext& context);

namespace launch {

// The `state` member "launch": {"shown":…,"consentNeeded":…,"progress":0..1,"ended":…}; null
// while no launch page exists.
void AddLaunchState(nlohmann::ordered_json& state);

}  // namespace launch

}  // namespace wumble
