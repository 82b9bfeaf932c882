#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// What the game relies on from the ad-mediation SDK: initialisation with an SDK key, and per ad
// format and ad unit id: is-ready, load and show, with the SDK's callbacks. The game reaches it
// through platform::AdNetwork(); the desktop build and the tests install a SimulatedAdNetwork.
//
// Every callback runs on the main thread, from Update (never from inside a call of the game), in
// the order the SDK gives: for a load, loaded or load failed; for a show, either failed to display
// alone, or displayed, clicked (any number of times), reward granted (rewarded ads only, when the
// reward is earned), hidden, and revenue paid.
namespace platform {

enum class AdFormat : std::uint8_t { Rewarded, Interstitial };

// What the SDK reports of an ad it loaded or showed.
struct AdInfo {
    std::string adUnitIdentifier;
    // The network that served the ad.
    std::string networkName;
    // The placement the ad was shown with; empty for a load.
    std::string placement;
    // The revenue of the impression, in US dollars.
    double revenue = 0.0;
};

struct AdError {
    std::int32_t code = 0;
    std::string message;
};

// The SDK's callbacks for one ad format; any may be empty. `rewarded` is never called for
// interstitials.
struct AdCallbacks {
    std::function<void(std::string_view unit, const AdInfo&)> loaded;
    std::function<void(std::string_view unit, const AdError&)> loadFailed;
    std::function<void(std::string_view unit, const AdInfo&)> displayed;
    std::function<void(std::string_view unit, const AdInfo&)> clicked;
    std::function<void(std::string_view unit, const AdInfo&)> rewarded;
    std::function<void(std::string_view unit, const AdError&, const AdInfo&)> displayFailed;
    std::function<void(std::string_view unit, const AdInfo&)> hidden;
    std::function<void(std::string_view unit, const AdInfo&)> revenuePaid;
};

class AdSdk {
  public:
    AdSdk() = default;
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;
    virtual ~AdSdk() = default;

    // The account's SDK key. It is a secret of the deployment: never logged.
    virtual void SetSdkKey(std::string key) = 0;
    // Starts initialisation; `initialized` runs once when the SDK is ready.
    virtual void InitializeSdk(std::function<void()> initialized) = 0;
    // Replaces the callbacks of one format.
    virtual void SetCallbacks(AdFormat format, AdCallbacks callbacks) = 0;

    // Whether an ad of `unit` is loaded and can be shown.
    [[nodiscard]] virtual bool IsReady(AdFormat format, std::string_view unit) = 0;
    // Starts loading an ad of `unit`; ignored while one is loaded or loading.
    virtual void Load(AdFormat format, std::string_view unit) = 0;
    // Shows the loaded ad of `unit` full screen, reporting `placement`. A show always ends with
    // hidden or failed to display.
    virtual void Show(AdFormat format, std::string_view unit, std::string_view placement) = 0;

    // The frame loop's turn: delivers the callbacks that are due.
    virtual void Update() = 0;
};

// The process's ad SDK; a SimulatedAdNetwork with its default settings until one is set. Main
// thread only.
[[nodiscard]] AdSdk& AdNetwork();
// Makes `sdk` current (a fresh default SimulatedAdNetwork when null) and hands back the previous
// one.
std::unique_ptr<AdSdk> SetAdNetwork(std::unique_ptr<AdSdk> sdk);

}  // namespace platform
