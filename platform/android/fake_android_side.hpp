#pragma once

#include <string>
#include <vector>

#include "platform/android/android_side.hpp"

namespace platform {

// A scriptable Android side for tests: answers what its fields say and records every call.
class FakeAndroidSide final : public AndroidSide {
  public:
    // One call as received: the operation's name and its arguments as texts.
    struct Call {
        std::string name;
        std::vector<std::string> args;
        friend bool operator==(const Call&, const Call&) = default;
    };

    std::string token = "fake-token";
    std::string countryCode = "US";
    AndroidAnswer<std::string> networkOperator = AndroidAnswer<std::string>::Ok("");
    AndroidAnswer<std::string> localeCountry = AndroidAnswer<std::string>::Ok("US");
    std::string systemLanguage = "en";
    AndroidAnswer<PackageTimes> packageTimes = AndroidAnswer<PackageTimes>::Ok({});

    [[nodiscard]] std::string getAvailableDeviceInfo() override;
    void firebaseRecord(std::string_view eventName) override;
    void firebaseRecord(std::string_view eventName, const AndroidMap& parameters) override;
    void adjustTrackEvent(std::string_view eventToken) override;
    void adjustTrackAdRevenue(double revenue, std::string_view networkName,
                              std::string_view adUnitId) override;
    [[nodiscard]] std::string getCountryCode() override;
    void JumpToGPStore() override;
    void onExceptionLog(std::string_view message, std::string_view stackTrace) override;
    [[nodiscard]] AndroidAnswer<std::string> getNetworkOperator() override;
    [[nodiscard]] AndroidAnswer<std::string> getLocaleCountry() override;
    [[nodiscard]] std::string getSystemLanguage() override;
    [[nodiscard]] AndroidAnswer<PackageTimes> getPackageTimes() override;
    void ShowToast(std::string_view text) override;
    [[nodiscard]] std::vector<AndroidEvent> TakeEvents() override;

    // Every call so far, oldest first.
    std::vector<Call> calls;
    // The events sent, as TakeEvents answers them.
    std::vector<AndroidEvent> events;
    // The toasts shown.
    std::vector<std::string> toasts;

  private:
    void Note(std::string name, std::vector<std::string> args = {});
};

}  // namespace platform
