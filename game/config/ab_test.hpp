#pragma once

#include <cstdint>
#include <string_view>

#include "game/core/singleton.hpp"
#include "game/services/experiments.hpp"

namespace wumble {

// Experiment answers that are fixed for every player. Methods whose names begin with Trigger do
// nothing.
class ABTestHelper : public TSingleton<ABTestHelper> {
  public:
    static constexpr bool UseNewTaskMode() { return false; }
    static constexpr bool EnableAutoMerge() { return true; }
    static constexpr bool HasRewardFlow() { return false; }
    static constexpr bool HasHaptic() { return false; }
    static constexpr bool isAboveIphone7() { return true; }
    static constexpr bool HasHomeAd() { return false; }
    static constexpr bool HasPromotionGuide() { return false; }
    static constexpr bool HasRebuild() { return false; }
    static constexpr bool UseHawaiiConfig() { return true; }
    static constexpr bool HasNewShare() { return false; }
    static constexpr bool HasLargePromotion() { return true; }
    static constexpr std::int32_t getNagaIconExpGroup() { return 0; }
    static constexpr bool CanShowNagaIcon() { return false; }
    static constexpr bool IsShareInteractable() { return false; }
    static constexpr bool ShouldShopReverse() { return false; }
    static constexpr std::int32_t TypeMysteryLimit() { return 1; }
    static constexpr bool IsNewTopBar() { return true; }
    static constexpr bool HasNotificationResident() { return false; }
    static constexpr bool HasGuardSushiGame() { return false; }
    static constexpr std::int32_t GetRedPacketStyle() { return 0; }
    static constexpr bool IsV3Rule() { return false; }
    static constexpr bool IsNewAutoMergeUI() { return false; }
    static constexpr std::int32_t GetMysteryRewardGroup() { return 0; }
    static constexpr bool IsLotteryBtnNew() { return true; }
    static constexpr bool IsSlotUINew() { return false; }
    static constexpr bool IsQuickShopNew() { return false; }
    static constexpr bool IsMysteryUINew() { return false; }
    static constexpr bool IsCitySwitchExp() { return false; }
    static constexpr bool IsMoreSlotTips() { return false; }
    static constexpr std::int32_t GetCheckGuideExp() { return 2; }
    static constexpr std::int32_t GetShopAdType() { return 2; }
    static constexpr bool HasCrazyModeLimit() { return true; }
    static constexpr std::int32_t GetNoSlotTipsType() { return 3; }
    static constexpr bool IsNewGiftUI() { return true; }
    static void TriggerRebuildExp() {}

  private:
    friend class TSingleton<ABTestHelper>;
    ABTestHelper() = default;
};

struct ABTestAutoHelper {
    // The red-dot switch: 1, red dots on.
    static constexpr std::int32_t GetDIV_RED_DOT() { return 1; }
};

// The experiment answers that depend on the player.
struct ABTestManager {
    enum class UserDimen : std::int32_t { NoDimen = 0, DiscoverDimen = 1, AdDimen = 2 };
    enum class BonusDogType : std::int32_t { Default = 0, Exp2_1 = 1, Exp2_2 = 2 };
    enum class GiftBoxStrategy : std::int32_t { Default = 0, Exp1 = 1, Exp2 = 2, Exp3 = 3 };
    enum class QuickBuyType : std::int32_t { Static = 0, Dynamic1 = 1, Dynamic2 = 2 };

    // Exp2_1 for a campaign player; for an organic player "0" is stored under
    // "kBonusAwardDogV2Value" and the answer is Default.
    static BonusDogType GetBonusDogType();
    // 30 for a campaign player once the launch page has ended; 0 otherwise.
    static std::int32_t GetNewChipEntranceSecond();
    static constexpr float GetGiftBoxProbability() { return 0.1f; }
    static constexpr GiftBoxStrategy GetGiftBoxStrategy() { return GiftBoxStrategy::Exp1; }
    static constexpr QuickBuyType GetQuickBuyType() { return QuickBuyType::Static; }
    static constexpr UserDimen GetUserDimen() { return UserDimen::AdDimen; }
    static constexpr bool HasCLevelStrategy() { return false; }
};

// The player's value group by the ads they have seen and clicked (the ad dimension). The counters
// live in the preference store and only grow; each rise of the group is reported once, on the
// counter write that causes it.
struct UserGroupHelper {
    static constexpr std::int32_t AD_SHOWN_TO_C = 11;
    static constexpr std::int32_t AD_SHOWN_TO_B = 21;
    static constexpr std::int32_t AD_SHOWN_TO_A = 83;
    static constexpr std::int32_t AD_CLICK_TO_C = 7;
    static constexpr std::int32_t AD_CLICK_TO_B = 12;
    static constexpr std::int32_t AD_CLICK_TO_A = 32;
    // The discovery dimension's thresholds; GetUserDimen never selects it.
    static constexpr std::int32_t DISCOVER_TO_C = 11;
    static constexpr std::int32_t DISCOVER_TO_B = 37;
    static constexpr std::int32_t DISCOVER_TO_A = 49;

    static std::int32_t AdShownTimes();
    // Stores the count and runs CheckUserGroupUpdate.
    static void AdShownTimes(std::int32_t value);
    static std::int32_t AdClickTimes();
    static void AdClickTimes(std::int32_t value);

    // The group of shown count S and click count K: A from S ≥ 83 or K ≥ 32, else B from
    // S ≥ 21 or K ≥ 12, else C from S ≥ 11 or K ≥ 7, else D.
    [[nodiscard]] static constexpr UserGroup GroupOf(std::int32_t shown, std::int32_t clicks) {
        if (shown >= AD_SHOWN_TO_A || clicks >= AD_CLICK_TO_A) {
            return UserGroup::A;
        }
        if (shown >= AD_SHOWN_TO_B || clicks >= AD_CLICK_TO_B) {
            return UserGroup::B;
        }
        if (shown >= AD_SHOWN_TO_C || clicks >= AD_CLICK_TO_C) {
            return UserGroup::C;
        }
        return UserGroup::D;
    }
    static UserGroup GetUserGroup();
    static std::string_view GetUserGroupName();
    // When the group differs from the one last reported ("CURRENT_USER_GROUP", "default" before
    // the first report): stores it, records "user_group" with "user_group_id" and the group's
    // attribution token, and on entering B asks the ad manager to load an interstitial.
    static void CheckUserGroupUpdate();
    // The attribution event of the current group (A's token for any other value).
    static void AdjRecordUserG();
};

}  // namespace wumble
