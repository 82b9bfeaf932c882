#pragma once

#include <cstdint>
#include <string>

namespace wumble {

// The player's token as the Android side gives it, and the app's own facts.
class AppUtility {
  public:
    // Asks the Android side for the token (getAvailableDeviceInfo), stores it under "DeviceInfo"
    // and answers it. Run once at every start by the start-up hook.
    static std::string InitDeviceInfo();
    // The stored "DeviceInfo"; fetched first when it is empty. Never logged.
    static std::string getToken();
    // The app's version number: its version text without the dots (1.0.5 gives 105).
    [[nodiscard]] static std::int32_t GetAppVersion();
    // A fresh install that was never updated (first install time equals last update time).
    [[nodiscard]] static bool isNewUser();
};

}  // namespace wumble
