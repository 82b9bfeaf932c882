#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wumble {

// The three interstitial spacing values of the pacing, in seconds (the remote key
// "kIntervalAdExperience"; declared in this order).
struct AdIntervalBean {
    std::int32_t intervalC = 180;
    std::int32_t intervalB = 60;
    std::int32_t intervalA = 30;
};

// The built-in ad-unit strategy text (a JSON array of two strategies, "fb_disable" with its
// scene condition and "fb_enable" without one): the strategy in force until a fetch brings
// another.
[[nodiscard]] const std::string& BuiltInAdUnitStrategy();

// Remote configuration (RemoteConfigManager). While absent the readers get the in-app defaults:
// the built-in strategy text and the default intervals; the rating dialog is not offered and
// every plain read answers the service's empty value.
class RemoteConfig {
  public:
    static constexpr std::string_view kName = "RemoteConfig";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~RemoteConfig() = default;
    // The active value of `key` (its default while none was fetched; empty, 0 or false for a
    // key without one).
    virtual std::string GetStringValue(std::string_view key) = 0;
    virtual std::int64_t GetLongValue(std::string_view key) = 0;
    virtual bool GetBoolValue(std::string_view key) = 0;
    // The intervals read afresh from "kIntervalAdExperience"; none when its text is not a
    // valid record.
    virtual std::optional<AdIntervalBean> adIntervalData() = 0;
    // The ad-unit strategy text in force: the built-in one, replaced at most once per run by a
    // fetched value that is not blank. Readers notice a change by comparing texts.
    virtual const std::string& adUnitStrategy() = 0;
    // Whether the rating dialog may be shown.
    virtual bool shouldShowEvaluateDialog() = 0;
    // Asks the game server for the bonus configuration again (the fortune creature asks when
    // its bonus text does not read as a number).
    virtual void RequestBonusConfig() = 0;

  protected:
    RemoteConfig() = default;
    RemoteConfig(const RemoteConfig&) = default;
    RemoteConfig& operator=(const RemoteConfig&) = default;
};

class RemoteConfig::Null : public RemoteConfig {
  public:
    std::string GetStringValue(std::string_view /*key*/) override { return {}; }
    std::int64_t GetLongValue(std::string_view /*key*/) override { return 0; }
    bool GetBoolValue(std::string_view /*key*/) override { return false; }
    std::optional<AdIntervalBean> adIntervalData() override { return AdIntervalBean{}; }
    const std::string& adUnitStrategy() override { return BuiltInAdUnitStrategy(); }
    bool shouldShowEvaluateDialog() override { return false; }
    void RequestBonusConfig() override {}
};

}  // namespace wumble
