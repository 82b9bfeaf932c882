/*
 * Routes a message from the Android side, given as a name and one text argument, to a method of
 * the current BridgeHelper. A fixed table maps names to small adapter functions, and the installed
 * receiver passes the true or false answer back to the platform layer.
 */
#include "game/net/android_messages.hpp"

#include <array>
#include <string>
#include <utility>

#include "engine/log/log.hpp"
#include "game/net/bridge_helper.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {

namespace {

using Method = void (*)(BridgeHelper&, std::string_view);

// The size must match the rows: a missing row would leave an entry with an empty name and a null
// function.
constexpr std::array<std::pair<std::string_view, Method>, 6> kMethods = {{
    {"loadTokenSuccess", [](BridgeHelper& b, std::string_view arg) { b.loadTokenSuccess(arg); }},
    {"RecordMediaSource", [](BridgeHelper& b, std::string_view arg) { b.RecordMediaSource(arg); }},
    {"showRedeemEntrance", [](BridgeHelper& b, std::string_view) { b.showRedeemEntrance(); }},
    {"setCashExperimentV2Type",
     [](BridgeHelper& b, std::string_view arg) { b.setCashExperimentV2Type(arg); }},
    {"DidReceiveLocationData",
     [](BridgeHelper& b, std::string_view arg) { b.DidReceiveLocationData(arg); }},
    {"HandlePush", [](BridgeHelper& b, std::string_view) { b.HandlePush(); }},
}};

}  // namespace

bool DeliverAndroidMessage(std::string_view name, std::string_view arg) {
    for (const auto& [method, call] : kMethods) {
        if (method != name) {
            continue;
        }
        // The bridge is looked up at each delivery, so a message that comes while none exists is
        // dropped, not queued.
        BridgeHelper* bridge = BridgeHelper::instance;
        if (bridge == nullptr || bridge->IsDestroyed()) {
            engine::log::Warn("Android message " + std::string(name) +
                              ": no BridgeHelper in the scene");
            return false;
        }
        call(*bridge, arg);
        return true;
    }
    engine::log::Warn("Android message " + std::string(name) + ": no such method");
    return false;
}

void InstallAndroidMessageReceiver() {
    platform::Android().SetMessageReceiver([](std::string_view name, std::string_view arg) {
        return DeliverAndroidMessage(name, arg);
    });
}

}  // namespace wumble
