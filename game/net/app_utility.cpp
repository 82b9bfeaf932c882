/*
 * Caches the Android side's token in the preferences and forwards the version and new-user
 * questions to appinfo.
 */
#include "game/net/app_utility.hpp"

#include "engine/prefs/pref_store.hpp"
#include "game/net/net_request.hpp"
#include "game/net/server_locator.hpp"
#include "game/save/pref_keys.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {

std::string AppUtility::InitDeviceInfo() {
    std::string token = platform::Android().getAvailableDeviceInfo();
    engine::Prefs().SetString(prefkeys::DeviceInfo, token);
    return token;
}

std::string AppUtility::getToken() {
    std::string token = engine::Prefs().GetString(prefkeys::DeviceInfo);
    // An empty answer is stored as empty too, so the next call asks the Android side again.
    return token.empty() ? InitDeviceInfo() : token;
}

std::int32_t AppUtility::GetAppVersion() {
    return appinfo::GetAppVersion();
}

bool AppUtility::isNewUser() {
    return appinfo::isNewUser();
}

}  // namespace wumble
