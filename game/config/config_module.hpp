#pragma once

namespace wumble {

class GameContext;

// The remote configuration (RemoteConfigManager on a persistent object, over the desktop
// stand-in: the in-app defaults, remote_config.json of the data folder and the game server's
// document) and the experiments with the user groups, as the RemoteConfig and Experiments
// services; the console's `config get KEY` and the `state` member "config".
void InstallConfig(GameContext& context);

}  // namespace wumble
