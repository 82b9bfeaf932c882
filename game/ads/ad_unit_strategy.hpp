#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wumble::ads {

// Both ends included.
struct Range {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    [[nodiscard]] bool Contains(std::int32_t value) const {
        return value >= lower && value <= upper;
    }
};

// A version as its dotted parts read as numbers ("1.0.10" is {1, 0, 10}); a missing part counts
// as 0, so "1.2" equals "1.2.0". Versions compare part by part.
struct Version {
    std::vector<std::int64_t> parts;
    [[nodiscard]] static std::optional<Version> Parse(std::string_view text);
};
// Below 0, 0 or above 0 as `a` is below, equal to or above `b`.
[[nodiscard]] int Compare(const Version& a, const Version& b);

// What the conditions of a strategy are checked against.
struct ConditionFacts {
    std::int32_t adShownTimes = 0;
    // Whole days since the player's first active day.
    std::int32_t activateDay = 0;
    // The app version number (its version text without the dots) and the version text.
    std::int32_t appVersion = 0;
    std::string appVersionName;
    // The stored attribution media source; empty when none was stored.
    std::string mediaSource;

    // The facts of the running game: the user group's ad-shown counter, the first active day,
    // the app's version, the stored media source.
    [[nodiscard]] static ConditionFacts Current();
};

struct Condition {
    std::vector<std::string> Scene;
    std::vector<std::int32_t> AdShownCount;
    std::vector<std::int32_t> ActivateDay;
    // Whole numbers are version numbers without dots (105 for 1.0.5), compared with the app's
    // number; texts are dotted versions ("1.0.5"), compared part by part with the app's version
    // text. A list holds one kind or the other.
    std::vector<std::int32_t> AppVersion;
    std::vector<std::string> AppVersionText;
    std::vector<std::string> MediaSource;
};

struct MaxUnitId {
    std::string Reward;
    std::string Interstitial;
};

struct Strategy {
    std::string Name;
    MaxUnitId UnitIdConfig;
    std::optional<Condition> ConditionConfig;

    // Checks the conditions in their order, logging each outcome; the first failure decides.
    [[nodiscard]] bool CheckAllConditionPass(std::string_view scene) const;
    [[nodiscard]] bool CheckAllConditionPass(std::string_view scene,
                                             const ConditionFacts& facts) const;
};

// The parse of a strategy text: the strategies, or why the text could not be used (not JSON, not
// a list, a member of the wrong kind, a condition of an unknown kind).
struct StrategyParse {
    std::optional<std::vector<Strategy>> strategies;
    std::string error;
};
[[nodiscard]] StrategyParse ParseStrategies(std::string_view text);

// The ad-unit strategies that the remote configuration delivers, and which one applies to a
// scene. Every scene uses the two default units; strategies name units of their own, which the
// ad manager keeps loaded beside them.
class AdUnitStrategyManager {
  public:
    static constexpr std::string_view DEFAULT_REWARD_UNIT_ID = "3f9c2a71d04be85e";
    static constexpr std::string_view DEFAULT_INTERSTITIAL_UNIT_ID = "a81e5d0c6b7f2943";

    [[nodiscard]] static AdUnitStrategyManager& Instance();

    [[nodiscard]] std::string getRewardedAdUnitId(std::string_view scene) const;
    [[nodiscard]] std::string getInterstitialAdUnitId(std::string_view scene) const;
    [[nodiscard]] std::vector<std::string> getAllRewardedAdUnitId();
    [[nodiscard]] std::vector<std::string> getAllInterstitialAdUnitId();
    // The first strategy whose conditions pass for `scene`, logging each one tried.
    [[nodiscard]] std::optional<Strategy> FindStrategy(std::string_view scene);
    // The strategies of the current strategy text, parsed once per text. A text that cannot be
    // used is logged and the built-in strategies stand in for it.
    [[nodiscard]] const std::vector<Strategy>* GetStrategies();
    // None for an empty list; [v, 2147483647] for one value; else [smallest, largest].
    [[nodiscard]] static std::optional<Range> ConditionListToRange(
        const std::vector<std::int32_t>& list);

    // The strategy text in force (the remote configuration's).
    [[nodiscard]] static std::string CurrentStrategyText();

  private:
    std::optional<std::string> cachedStrategyConfig;
    std::optional<std::vector<Strategy>> cachedStrategyList;
};

}  // namespace wumble::ads
