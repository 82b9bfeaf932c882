#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// What the game relies on from the app's Android side (token, attribution, analytics, country,
// store page, exception reports) and from the Android system services it reads (network operator,
// locale, package install times, toasts), and the messages the Android side sends back into the
// game. The game reaches it through platform::Android(); the desktop build installs
// DesktopAndroidSide, tests FakeAndroidSide.
namespace platform {

struct AndroidValue;
// A parameter map as the Android side receives it, in insertion order.
using AndroidMap = std::vector<std::pair<std::string, AndroidValue>>;

// One parameter value. The alternatives are the Java classes it arrives as: String, Integer,
// Float, Double, Long, Boolean, and a nested HashMap.
struct AndroidValue {
    std::variant<std::string, std::int32_t, float, double, std::int64_t, bool, AndroidMap> value;

    AndroidValue() : value(std::string()) {}
    AndroidValue(std::string text) : value(std::move(text)) {}  // NOLINT: implicit on purpose
    AndroidValue(const char* text) : value(std::string(text)) {}
    AndroidValue(std::int32_t number) : value(number) {}
    AndroidValue(float number) : value(number) {}
    AndroidValue(double number) : value(number) {}
    AndroidValue(std::int64_t number) : value(number) {}
    AndroidValue(bool flag) : value(flag) {}
    AndroidValue(AndroidMap map) : value(std::move(map)) {}

    friend bool operator==(const AndroidValue&, const AndroidValue&) = default;
};

// The answer of a system query that may fail on the Android side: a value, or the message of
// the exception it raised.
template <class T>
struct AndroidAnswer {
    std::optional<T> value;
    std::string error;

    static AndroidAnswer Ok(T v) { return {std::move(v), {}}; }
    static AndroidAnswer Fail(std::string message) { return {std::nullopt, std::move(message)}; }
};

// The package manager's install times of the app, in milliseconds since 1970-01-01 UTC.
struct PackageTimes {
    std::int64_t firstInstallTime = 0;
    std::int64_t lastUpdateTime = 0;
    friend bool operator==(const PackageTimes&, const PackageTimes&) = default;
};

// An event as the outside services received it: "analytics" (name and parameters),
// "attribution" (the event token as name) or "revenue" (name "ad_revenue"; parameters
// "revenue", "network", "adUnit").
struct AndroidEvent {
    std::string kind;
    std::string name;
    AndroidMap params;
    friend bool operator==(const AndroidEvent&, const AndroidEvent&) = default;
};

class AndroidSide {
  public:
    AndroidSide() = default;
    AndroidSide(const AndroidSide&) = delete;
    AndroidSide& operator=(const AndroidSide&) = delete;
    virtual ~AndroidSide() = default;

    // CommonUtility.getAvailableDeviceInfo: the player's token, opaque to the game.
    [[nodiscard]] virtual std::string getAvailableDeviceInfo() = 0;
    // CommonUtility.firebaseRecord: an analytics event, without or with parameters.
    virtual void firebaseRecord(std::string_view eventName) = 0;
    virtual void firebaseRecord(std::string_view eventName, const AndroidMap& parameters) = 0;
    // CommonUtility.adjustTrackEvent: an attribution event by its token.
    virtual void adjustTrackEvent(std::string_view eventToken) = 0;
    // CommonUtility.adjustTrackAdRevenue.
    virtual void adjustTrackAdRevenue(double revenue, std::string_view networkName,
                                      std::string_view adUnitId) = 0;

    // Activity getCountryCode: a two-letter country code.
    [[nodiscard]] virtual std::string getCountryCode() = 0;
    // Activity JumpToGPStore: opens the app's store page.
    virtual void JumpToGPStore() = 0;
    // Activity onExceptionLog: reports an exception.
    virtual void onExceptionLog(std::string_view message, std::string_view stackTrace) = 0;

    // The telephony service's network operator code ("46001"; empty without a SIM).
    [[nodiscard]] virtual AndroidAnswer<std::string> getNetworkOperator() = 0;
    // The configured locale's country ("US"; may be empty).
    [[nodiscard]] virtual AndroidAnswer<std::string> getLocaleCountry() = 0;
    // The configured locale's language as a two-letter code ("fr"; "en" when unknown).
    [[nodiscard]] virtual std::string getSystemLanguage() = 0;
    [[nodiscard]] virtual AndroidAnswer<PackageTimes> getPackageTimes() = 0;
    // A short toast.
    virtual void ShowToast(std::string_view text) = 0;

    // Events sent since the previous call, oldest first.
    [[nodiscard]] virtual std::vector<AndroidEvent> TakeEvents() = 0;

    // Messages from the Android side into the game: a method name and its one text argument
    // (empty for methods without one). The receiver answers whether the game took the message.
    using MessageReceiver = std::function<bool(std::string_view method, std::string_view arg)>;
    void SetMessageReceiver(MessageReceiver receiver) { receiver_ = std::move(receiver); }
    [[nodiscard]] const MessageReceiver& messageReceiver() const { return receiver_; }
    // Hands a message to the game now (main thread); false when no receiver took it.
    bool SendToGame(std::string_view method, std::string_view arg = {}) {
        return receiver_ ? receiver_(method, arg) : false;
    }

  private:
    MessageReceiver receiver_;
};

// The process's Android side. Until one is set this is a FakeAndroidSide with its default
// answers. Main thread only.
[[nodiscard]] AndroidSide& Android();
// Makes `side` current (a fresh FakeAndroidSide when null) and hands back the previous one. The
// message receiver moves to the new side.
std::unique_ptr<AndroidSide> SetAndroidSide(std::unique_ptr<AndroidSide> side);

}  // namespace platform
