#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_sdk.hpp"

namespace platform {

struct SimulatedAdSettings {
    // The SDK key handed to SetSdkKey by the game; the simulation ignores it.
    std::string sdkKey;
    // The share of loads that fill, from 0 to 1.
    double fillRate = 1.0;
    // Game seconds from a load to its answer.
    double loadSeconds = 0.5;
    // Game seconds an ad plays before its close button appears.
    double adSeconds = 5.0;
    std::string networkName = "WumbleSim";
    double rewardedRevenue = 0.012;
    double interstitialRevenue = 0.006;
};

// Reads the simulation's settings from a JSON file ("sdk_key", "fill_rate", "load_seconds").
// A missing file gives the defaults; an unreadable file or a member of the wrong kind or range
// is logged and that value keeps its default. The key is never logged.
[[nodiscard]] SimulatedAdSettings ReadSimulatedAdSettings(const std::filesystem::path& file);

// What a tester scripts for the next load or show (the console's `ads next`). A load takes the
// first scripted `nofill`; a show takes the first scripted `reward`, `noreward`, `fail` or
// `click`. Without one a load fills at the fill rate and a show grants its reward.
enum class AdOutcome : std::uint8_t {
    reward,    // the ad plays and grants its reward
    noreward,  // the ad plays and withholds the reward
    nofill,    // the load fails for want of an ad
    fail,      // the ad fails to display
    click,     // the player clicks the ad, which then grants its reward
};
[[nodiscard]] std::string_view OutcomeName(AdOutcome outcome);
[[nodiscard]] std::optional<AdOutcome> ParseOutcome(std::string_view name);

// The desktop's ad network. It answers after a short delay of game time, fills at its fill rate
// (drawn from the game's random source), and plays a shown ad for `adSeconds` of game time, after
// which the player may close it (Close, through the full-screen "SimulatedAd" the game draws).
// Callbacks come from Update in the SDK's order; a frame without a due callback allocates
// nothing.
class SimulatedAdNetwork final : public AdSdk {
  public:
    // The error codes it reports.
    static constexpr std::int32_t kNoFillCode = 204;
    static constexpr std::int32_t kNotReadyCode = -24;
    static constexpr std::int32_t kDisplayFailedCode = -4205;

    explicit SimulatedAdNetwork(SimulatedAdSettings settings = {});

    void SetSdkKey(std::string key) override;
    void InitializeSdk(std::function<void()> initialized) override;
    void SetCallbacks(AdFormat format, AdCallbacks callbacks) override;
    [[nodiscard]] bool IsReady(AdFormat format, std::string_view unit) override;
    void Load(AdFormat format, std::string_view unit) override;
    void Show(AdFormat format, std::string_view unit, std::string_view placement) override;
    void Update() override;

    // The ad on screen.
    struct Showing {
        AdFormat format = AdFormat::Rewarded;
        std::string unit;
        std::string placement;
        // Game seconds until the close button appears; 0 once it has.
        double remaining = 0.0;
    };
    [[nodiscard]] std::optional<Showing> showing() const;
    [[nodiscard]] bool isShowing() const { return showing_.has_value(); }
    // Game seconds left of the showing ad's countdown; 0 when none shows.
    [[nodiscard]] double remaining() const;
    // Whether any ad of `format` is loaded.
    [[nodiscard]] bool anyLoaded(AdFormat format) const;

    // Ends the showing ad's countdown at once (its reward, if any, comes with the next Update).
    // False when no ad shows.
    bool Skip();
    // The player closes the showing ad. Refused (false) while its countdown runs or none shows.
    bool Close();

    void Script(AdOutcome outcome) { script_.push_back(outcome); }
    void ClearScript() { script_.clear(); }
    [[nodiscard]] const std::deque<AdOutcome>& script() const { return script_; }

    [[nodiscard]] const SimulatedAdSettings& settings() const { return settings_; }
    [[nodiscard]] bool sdkKeySet() const { return !sdkKey_.empty(); }

  private:
    struct Unit {
        AdFormat format;
        std::string id;
        bool loading = false;
        bool loaded = false;
    };
    struct Delivery {
        double due = 0.0;
        std::function<void()> call;
    };
    struct Playing {
        AdFormat format;
        std::string unit;
        std::string placement;
        double endsAt = 0.0;
        AdOutcome outcome = AdOutcome::reward;
        bool countdownDone = false;
    };

    Unit& UnitOf(AdFormat format, std::string_view id);
    [[nodiscard]] const AdCallbacks& CallbacksOf(AdFormat format) const;
    [[nodiscard]] AdInfo InfoOf(AdFormat format, std::string_view unit,
                                std::string_view placement) const;
    std::optional<AdOutcome> TakeScripted(bool forLoad);
    void Deliver(double due, std::function<void()> call);
    void FailDisplay(AdFormat format, std::string_view unit, std::string_view placement,
                     std::int32_t code, std::string message);

    SimulatedAdSettings settings_;
    std::string sdkKey_;
    AdCallbacks rewarded_;
    AdCallbacks interstitial_;
    std::vector<Unit> units_;
    std::vector<Delivery> pending_;
    std::vector<Delivery> due_;
    std::optional<Playing> showing_;
    std::deque<AdOutcome> script_;
};

}  // namespace platform
