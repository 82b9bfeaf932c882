#pragma once

namespace wumble {

class GameContext;

// The server-access folder's entry point: the desktop Android side (the data folder, the
// country and language of the command line) with its message receiver, the player's token as
// the DeviceInfo service, the account sync as the AccountSync service, the game server's
// settings (refused when a command-line override is not usable), the bridge's scene object
// ("GameRoot"), the server time (BaseConfigTool), the picture loader (ImageLoader, over the cache
// folder and the content hosts of the settings), the resource information as the RemoteResources
// service, the console commands `android` (a message from the Android side) and `picture` (the
// loader asked for a URL), the `state` member "resources", and the stop of the server access
// when the run ends.
void InstallNet(GameContext& context);

}  // namespace wumble
