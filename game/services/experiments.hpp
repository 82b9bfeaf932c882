#pragma once

#include <cstdint>

#include <string_view>

namespace wumble {

// The player's value group, by the ads they have seen and clicked (UserGroupHelper). The counters
// only grow, so the group only rises: D → C → B → A.
enum class UserGroup : std::int32_t { D = 0, C = 1, B = 2, A = 3 };

// A group's name: its letter, "N" for any other value.
[[nodiscard]] constexpr std::string_view UserGroupName(UserGroup group) {
    switch (group) {
        case UserGroup::D:
            return "D";
        case UserGroup::C:
            return "C";
        case UserGroup::B:
            return "B";
        case UserGroup::A:
            return "A";
    }
    return "N";
}

// Experiments and user groups (ABTestHelper, ABTestManager, UserGroupHelper), with their fixed
// answers while absent.
class Experiments {
  public:
    static constexpr std::string_view kName = "Experiments";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Experiments() = default;
    // Refreshes the rebuild experiment's state (a city change, a rebuild discovery).
    virtual void RefreshRebuildExp() = 0;
    virtual bool IsMoreSlotTipsExp() = 0;
    virtual std::int32_t GetNoSlotTipType() = 0;
    virtual bool IsCitySwitchExp() = 0;
    virtual std::int32_t GetGiftBoxStrategy() = 0;
    // The red-dot switch (0 turns every red dot off).
    virtual std::int32_t DIV_RED_DOT() = 0;
    virtual bool IsNewAutoMergeUI() = 0;
    // Whether the haptic setting is offered.
    virtual bool HasHaptic() = 0;
    // Whether the faster-box boost keeps its limit.
    virtual bool HasCrazyModeLimit() = 0;
    virtual std::int32_t GetShopAdType() = 0;
    virtual bool UseNewTaskMode() = 0;
    virtual bool ShouldShopReverse() = 0;

    // BonusDogType: Default 0, Exp2_1 1, Exp2_2 2 (Exp2_1 for a campaign player).
    virtual std::int32_t GetBonusDogType() = 0;
    // Seconds before the chip entrance shows; 0: not shown.
    virtual std::int32_t GetNewChipEntranceSecond() = 0;
    virtual float GetGiftBoxProbability() = 0;
    // QuickBuyType: Static 0, Dynamic1 1, Dynamic2 2.
    virtual std::int32_t GetQuickBuyType() = 0;
    // UserDimen: NoDimen 0, DiscoverDimen 1, AdDimen 2.
    virtual std::int32_t GetUserDimen() = 0;
    virtual bool HasCLevelStrategy() = 0;

    // The user-group counters: rewarded and interstitial ads displayed and clicked, ever. The
    // ad manager writes each one plus 1 when an ad is displayed or clicked; every write checks
    // the group and reports a rise once (the "user_group" event, its attribution token, and an
    // interstitial load on entering B).
    virtual std::int32_t AdShownTimes() = 0;
    virtual void AdShownTimes(std::int32_t value) = 0;
    virtual std::int32_t AdClickTimes() = 0;
    virtual void AdClickTimes(std::int32_t value) = 0;
    virtual UserGroup GetUserGroup() = 0;
    // UserGroupName(GetUserGroup()).
    virtual std::string_view GetUserGroupName() = 0;
    // Whether the home screen shows the TV that hands out boosts.
    virtual bool HasHomeAd() = 0;

  protected:
    Experiments() = default;
    Experiments(const Experiments&) = default;
    Experiments& operator=(const Experiments&) = default;
};

// Without a provider nothing is counted: the player stays in group D.
class Experiments::Null : public Experiments {
  public:
    void RefreshRebuildExp() override {}
    bool IsMoreSlotTipsExp() override { return false; }
    std::int32_t GetNoSlotTipType() override { return 3; }
    bool IsCitySwitchExp() override { return false; }
    std::int32_t GetGiftBoxStrategy() override { return 1; }
    std::int32_t DIV_RED_DOT() override { return 1; }
    bool IsNewAutoMergeUI() override { return false; }
    bool HasHaptic() override { return false; }
    bool HasCrazyModeLimit() override { return true; }
    std::int32_t GetShopAdType() override { return 2; }
    bool UseNewTaskMode() override { return false; }
    bool ShouldShopReverse() override { return false; }
    std::int32_t GetBonusDogType() override { return 0; }
    std::int32_t GetNewChipEntranceSecond() override { return 0; }
    float GetGiftBoxProbability() override { return 0.1f; }
    std::int32_t GetQuickBuyType() override { return 0; }
    std::int32_t GetUserDimen() override { return 2; }
    bool HasCLevelStrategy() override { return false; }
    std::int32_t AdShownTimes() override { return 0; }
    void AdShownTimes(std::int32_t /*value*/) override {}
    std::int32_t AdClickTimes() override { return 0; }
    void AdClickTimes(std::int32_t /*value*/) override {}
    UserGroup GetUserGroup() override { return UserGroup::D; }
    std::string_view GetUserGroupName() override { return "D"; }
    bool HasHomeAd() override { return false; }
};

}  // namespace wumble
