#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/singleton.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// The kinds of achievement, named in the table's type column.
enum class AchievementType : std::int32_t {
    None = 0,
    Discover = 1,
    Level = 2,
    BuyCount = 3,
    MergeCount = 4,
    TapTap = 5,
    OpenNormal = 6,
    OpenMystery = 7,
    WatchADs = 8,
    GotBuilding1 = 9,
    GotBuilding2 = 10,
    GotBuilding3 = 11,
    GotBuilding4 = 12,
    GotBuilding5 = 13,
    GotBuilding6 = 14,
    GotBuilding7 = 15,
    GotBuilding8 = 16,
    GotBuilding9 = 17,
    GotBuilding10 = 18,
    GotBuilding11 = 19,
    GotBuilding12 = 20,
    GotBuilding13 = 21,
    GotBuilding14 = 22,
    GotBuilding15 = 23,
    GotBuilding16 = 24,
    GotBuilding17 = 25,
    GotBuilding18 = 26,
    GotBuilding19 = 27,
    GotBuilding20 = 28,
    GotBuilding30 = 29,
    GotBuilding35 = 30,
    GotBuilding42 = 31,
    GotBuilding50 = 32,
};

// The member named `name` (letter case counts); none for any other text.
[[nodiscard]] std::optional<AchievementType> ParseAchievementType(std::string_view name);
// The member's name ("GotBuilding7"); "None" for a value outside the enumeration.
[[nodiscard]] std::string AchievementTypeName(AchievementType type);
// The creature level a GotBuilding kind counts (GotBuilding1 … GotBuilding50); 0 for the others.
[[nodiscard]] std::int32_t GotBuildingLevel(AchievementType type);

// One card: a tier of a kind, claimed or not. `row` is the tier's table row.
struct Achievement {
    std::int32_t id = 0;
    bool isGet = false;
    const AchievementSData* row = nullptr;
    AchievementType kind = AchievementType::None;  // the row's type

    // The row's kind; None without a row.
    [[nodiscard]] AchievementType type() const {
        return row == nullptr ? AchievementType::None : kind;
    }
};

// The achievement rules over the current city (AchievementManager): which tier of each kind is
// current, the kinds' progress from the city's counters, the claims, stored per city as
// <city> + "_achi_" + <tier id> = 1.
//
// The table is read once, on first use, from the registry. A row whose type names no kind, or a
// kind whose rows already ended further up (a kind's tiers stand together), is left out with a
// log line; so is a row whose reward type is neither 1 (coins) nor 2 (spawn level), or whose
// spawn level lies outside the creature ladder. Main thread only.
class AchievementManager : public Singleton<AchievementManager> {
    friend class Singleton<AchievementManager>;

  public:
    static constexpr std::int32_t kCoinReward = 1;
    static constexpr std::int32_t kSpawnLevelReward = 2;
    // The double-reward dialog's source of an achievement.
    static constexpr std::int32_t kDoubleRewardSource = 2;
    // Priority of the video kind's cards: after every other kind.
    static constexpr std::int32_t kWatchADsPriority = 10000;

    // One card per kind, in table order: the kind's first unclaimed tier, or its last tier shown
    // as claimed when every tier is.
    [[nodiscard]] std::vector<Achievement> GetCurrentAchiList() const;
    // The current city's counter of the kind (0 for None and for a value outside the
    // enumeration).
    [[nodiscard]] static std::int32_t GetAchiProgressByType(AchievementType type);
    // The claim: false (nothing changes) when the tier was claimed already. Stores the claim,
    // then pays: a spawn-level tier sets the city's spawn level to its reward; a coin tier
    // credits reward × coinBase × 2 (saturating; a negative reward or base pays 0) to the coin
    // ledger and, outside the tutorial and when CheckDoubleRewardShow, opens the double-reward
    // dialog with that amount for the achievement source. Marks the card claimed.
    bool AchievementGet(Achievement& achievement, std::int64_t coinBase);
    // The coins a coin tier pays on the base `coinBase`; 0 for a spawn-level tier.
    [[nodiscard]] static std::int64_t CoinReward(const AchievementSData& row,
                                                 std::int64_t coinBase);
    // Some card of the current list has reached its target and is not claimed.
    [[nodiscard]] bool shouldDisplayRedDot() const;
    // The city rebuild: every card of the current list is unclaimed again (its claim key 0);
    // lower tiers keep their claims, so the rebuilt city goes on from the same tiers.
    void ResetAchi();
    // The user group is neither D nor C.
    [[nodiscard]] static bool CheckDoubleRewardShow();
    // A card's place on the page, ascending: the kind's value, the video kind last.
    [[nodiscard]] static std::int32_t Priority(const Achievement& achievement);
    // Whether the card's target is reached and it is not claimed.
    [[nodiscard]] static bool IsClaimable(const Achievement& achievement);

    // The claim key of a tier in the current city.
    [[nodiscard]] static std::string ClaimKey(std::int32_t id);
    [[nodiscard]] static bool IsClaimed(std::int32_t id);
    // The rows kept from the table, in table order.
    [[nodiscard]] const std::vector<const AchievementSData*>& rows() const { return rows_; }
    [[nodiscard]] const AchievementSData* Row(std::int32_t id) const;

    // Reads the rows from `table` instead of the registry's table (tests of bad rows).
    void UseTable(const std::vector<const AchievementSData*>& table);

  private:
    AchievementManager();
    // Calls `visit` with each card of the current list in turn until it answers false.
    template <class Visit>
    void WalkCurrent(Visit&& visit) const;
    // The claim key of row `index` in the current city. The red dot asks once a second, so the
    // keys are made once per city.
    [[nodiscard]] const std::string& ClaimKeyOf(std::size_t index) const;

    std::vector<const AchievementSData*> rows_;
    std::vector<AchievementType> types_;  // of rows_, parsed once
    mutable std::string keysCity_;
    mutable std::vector<std::string> claimKeys_;
};

}  // namespace wumble
