#pragma once

#include <string>

namespace wumble {

// The player's token, as the Android side gives it.
class AppUtility {
  public:
    // Asks the Android side for the token (getAvailableDeviceInfo), stores it under "DeviceInfo"
    // and answers it. Run once at every start by the start-up hook.
    static std::string InitDeviceInfo();
    // The stored "DeviceInfo"; fetched first when it is empty. Never logged.
    static std::string getToken();
};

}  // namespace wumble
