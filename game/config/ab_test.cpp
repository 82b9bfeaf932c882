/*
 * Answers the experiments that depend on the player and keeps the ad-based user group up to date.
 * A counter write goes to the preference store and then through CheckUserGroupUpdate, which works
 * the group out again from both counters and compares its name with the last one reported. Reading
 * the group reports nothing.
 */
#include "game/config/ab_test.hpp"

#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/net/constant.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/ads.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/service.hpp"

namespace wumble {

// Not a pure read: each call for an organic player writes the preference again.
ABTestManager::BonusDogType ABTestManager::GetBonusDogType() {
    if (!Constant::IsOrganicCampainUser()) {
        return BonusDogType::Exp2_1;
    }
    PersistenDataHelper::SetString(prefkeys::kBonusAwardDogV2Value, "0");
    return BonusDogType::Default;
}

std::int32_t ABTestManager::GetNewChipEntranceSecond() {
    return !Constant::IsOrganicCampainUser() && Service<LaunchPage>::Get().IsLaunchPageEnd() ? 30
                                                                                             : 0;
}

std::int32_t UserGroupHelper::AdShownTimes() {
    return PersistenDataHelper::GetInt(prefkeys::USER_GROUP_AD_SHOWN_TIMES, 0);
}

// The count must be stored first, because the check reads both counters back from the store. With
// no clicks, going from 20 to 21 shown ads turns C into B.
void UserGroupHelper::AdShownTimes(std::int32_t value) {
    PersistenDataHelper::SetInt(prefkeys::USER_GROUP_AD_SHOWN_TIMES, value);
    CheckUserGroupUpdate();
}

std::int32_t UserGroupHelper::AdClickTimes() {
    return PersistenDataHelper::GetInt(prefkeys::USER_GROUP_AD_CLICK_TIMES, 0);
}

void UserGroupHelper::AdClickTimes(std::int32_t value) {
    PersistenDataHelper::SetInt(prefkeys::USER_GROUP_AD_CLICK_TIMES, value);
    CheckUserGroupUpdate();
}

UserGroup UserGroupHelper::GetUserGroup() {
    return GroupOf(AdShownTimes(), AdClickTimes());
}

std::string_view UserGroupHelper::GetUserGroupName() {
    return UserGroupName(GetUserGroup());
}

// The first check reports even group D, since "D" differs from "default".
void UserGroupHelper::CheckUserGroupUpdate() {
    const std::string last =
        PersistenDataHelper::GetString(prefkeys::CURRENT_USER_GROUP, "default");
    const std::string_view name = GetUserGroupName();
    if (last == name) {
        return;
    }
    PersistenDataHelper::SetString(prefkeys::CURRENT_USER_GROUP, name);
    UsageAnalytics::RecordEvent(UsageConst::USER_GROUP,
                                {{std::string(UsageConst::USER_GROUP_ID), std::string(name)}});
    AdjRecordUserG();
    // Reached only on a change of group, so staying in B asks for nothing more. A jump from C
    // straight to A, such as clicks going from 11 to 32, skips this request.
    if (name == "B") {
        Service<Ads>::Get().requestIntersAD();
    }
}

void UserGroupHelper::AdjRecordUserG() {
    switch (GetUserGroup()) {
        case UserGroup::D:
            UsageAnalytics::AdjustRecord(UsageConst::user_group_d);
            return;
        case UserGroup::C:
            UsageAnalytics::AdjustRecord(UsageConst::user_group_c);
            return;
        case UserGroup::B:
            UsageAnalytics::AdjustRecord(UsageConst::user_group_b);
            return;
        case UserGroup::A:
            break;
    }
    UsageAnalytics::AdjustRecord(UsageConst::user_group_a);
}

}  // namespace wumble
