#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/paths/paths.hpp"
#include "platform/android/android_side.hpp"

namespace platform {

struct DesktopAndroidSettings {
    // The data folder: holds the device id and analytics.jsonl (created private, mode 0700).
    std::filesystem::path dataDir;
    // The country setting (--country); two letters, any case. Takes the place of the locale's.
    std::optional<std::string> country;
    // The language setting; two or three letters, any case. Takes the place of the locale's.
    std::optional<std::string> language;
    // Where LC_ALL and LANG are read from; the process environment when empty.
    engine::paths::EnvLookup env;
    // The telephony operator code a phone would report; a desktop has no SIM.
    std::string networkOperator;
    // The package install times a phone would report; both 0 (a fresh install) when absent.
    std::optional<PackageTimes> packageTimes;
};

// The Android side on a desktop.
//  - The token is a device id made once and kept in the data folder ("device_id", mode 0600):
//    32 hexadecimal digits from the system's secure random source (engine::SecureRandomHex),
//    never from the game's seeded generator, so neither --seed nor the seed in the log rebuilds
//    it. An entry there that is not a regular file of a few bytes holding a usable id (a folder,
//    a FIFO, a link to a device, a damaged id) is never read: it is logged, moved aside to
//    "device_id.corrupt" and a new id is made. A file that cannot be opened is left alone and
//    the run uses an id of its own.
//  - The country code is the --country setting, else the locale's country (LC_ALL, else LANG),
//    else "US".
//  - Analytics, attribution and revenue events are appended as JSON lines to "analytics.jsonl"
//    in the data folder (mode 0600; only ever to a regular file) and kept for TakeEvents.
//  - The system language is the language setting, else the locale's language, else "en".
//  - Toasts go to the sink the game sets (the game draws them); the store page and exception
//    reports are logged.
class DesktopAndroidSide final : public AndroidSide {
  public:
    static constexpr const char* kDeviceIdFile = "device_id";
    static constexpr const char* kAnalyticsFile = "analytics.jsonl";

    explicit DesktopAndroidSide(DesktopAndroidSettings settings);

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

    using ToastSink = std::function<void(std::string_view text)>;
    void SetToastSink(ToastSink sink) { toastSink_ = std::move(sink); }

    [[nodiscard]] int storePageRequests() const { return storePageRequests_; }

    struct LocaleParts {
        std::string language;  // lower case, "" when none
        std::string country;   // upper case, "" when none
    };
    // "de_DE.UTF-8" → {"de", "DE"}; "C", "POSIX" and "" give nothing.
    [[nodiscard]] static LocaleParts ParseLocale(std::string_view name);
    // Two ASCII letters in upper case, or nothing for any other text.
    [[nodiscard]] static std::optional<std::string> NormalizeCountry(std::string_view code);
    // Two or three ASCII letters in lower case, or nothing for any other text.
    [[nodiscard]] static std::optional<std::string> NormalizeLanguage(std::string_view code);
    // A token read back from the device id file: 1 to 128 letters, digits, '-' or '_'.
    [[nodiscard]] static bool IsUsableDeviceId(std::string_view id);

  private:
    [[nodiscard]] LocaleParts Locale() const;
    [[nodiscard]] std::string LoadOrMakeDeviceId();
    void Send(AndroidEvent event);

    DesktopAndroidSettings settings_;
    std::optional<std::string> token_;
    std::vector<AndroidEvent> pending_;
    ToastSink toastSink_;
    bool appendFailureLogged_ = false;
    int storePageRequests_ = 0;
};

}  // namespace platform
