#pragma once

#include <string_view>

namespace wumble {

// The Android bridge's player token (AppUtility).
class DeviceInfo {
  public:
    static constexpr std::string_view kName = "DeviceInfo";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~DeviceInfo() = default;
    // Fetches the player's token and stores it as "DeviceInfo".
    virtual void InitDeviceInfo() = 0;

  protected:
    DeviceInfo() = default;
    DeviceInfo(const DeviceInfo&) = default;
    DeviceInfo& operator=(const DeviceInfo&) = default;
};

class DeviceInfo::Null : public DeviceInfo {
  public:
    void InitDeviceInfo() override {}
};

}  // namespace wumble
