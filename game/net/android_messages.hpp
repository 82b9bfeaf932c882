#pragma once

#include <string_view>

namespace wumble {

// Delivers one message of the Android side to the scene's BridgeHelper: loadTokenSuccess(token),
// RecordMediaSource(mediaSource), showRedeemEntrance(), setCashExperimentV2Type(type),
// DidReceiveLocationData(lcode), HandlePush(). Methods without an argument ignore `arg`.
// Answers false (and logs, without the argument, which may be the token) for an unknown method
// or when no BridgeHelper exists. Main thread only. The script console's
// "android MESSAGE [ARG]" calls this.
bool DeliverAndroidMessage(std::string_view name, std::string_view arg = {});

// Makes DeliverAndroidMessage the receiver of the process's Android side.
void InstallAndroidMessageReceiver();

}  // namespace wumble
