// The analytics catalogue against the list of names the outside services expect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/analytics/usage_const.hpp"

namespace wumble {
namespace {

// Compares the constants of UsageConst with tables of names and values written out by hand. A
// NameValue row ties an event constant to a literal, and a NameToken row holds a milestone with
// its token. AllEventTables joins the three event tables, which feed both the direct value check
// and the check of the list from UsageConst::All(). The milestones get a test of their own for the
// form, uniqueness and lookup of their tokens. A new constant needs a row in the matching table
// and a higher total in TheFullListIsTheCatalogue.
struct NameValue {
    // The constant's identifier as text. It is matched against entry.name in the code's list and
    // shown when a check fails, so a misspelling here is reported as a missing entry.
    std::string_view name;
    // Read from UsageConst itself, so removing or renaming a constant stops the build before a
    // test can run.
    std::string_view constant;  // the code's constant
    // Typed as a literal and not derived from the name, so a changed constant can't change its own
    // expectation. FB_GUIDE_START expects tutorial_begin, for example, while Launch expects
    // Launch.
    std::string_view expected;  // the value the services expect
};

// Has no expected column, unlike NameValue. The token comes straight from the constant, so the
// tests check its form, that no other milestone uses it, and that a lookup by name returns it.
struct NameToken {
    // The key handed to TokenOf, spelled in the exact case of the constant: launch here and Launch
    // among the events are two different names.
    std::string_view name;
    // A view owns no characters, so the text it points to has to outlast the table, as a string
    // literal does.
    std::string_view token;
};

// Constants whose value is a name of the outside service.
const std::vector<NameValue> kRenamed = {
    {"FB_AD_QUERY", UsageConst::FB_AD_QUERY, "ad_request"},
    {"FB_AD_SHOWN", UsageConst::FB_AD_SHOWN, "ad_shown"},
    {"FB_AD_CLICK", UsageConst::FB_AD_CLICK, "ad_click_call"},
    {"FB_AD_REWARD", UsageConst::FB_AD_REWARD, "ad_reward_call"},
    {"FB_GUIDE_START", UsageConst::FB_GUIDE_START, "tutorial_begin"},
    {"FB_GUIDE_END", UsageConst::FB_GUIDE_END, "tutorial_complete"},
    {"FB_LOGIN", UsageConst::FB_LOGIN, "login"},
    {"FB_PURCHASE", UsageConst::FB_PURCHASE, "purchase"},
    {"AD_SHOULD_SHOW", UsageConst::AD_SHOULD_SHOW, "ad_should_show"},
    {"AD_CLOSE", UsageConst::AD_CLOSE, "ad_close"},
    {"AF_TUTORIAL_COMPLETION", UsageConst::AF_TUTORIAL_COMPLETION, "af_tutorial_completion"},
    {"AF_AD_CLICK", UsageConst::AF_AD_CLICK, "af_ad_click"},
    {"AF_AD_VIEW", UsageConst::AF_AD_VIEW, "af_ad_view"},
    {"AF_LOGIN", UsageConst::AF_LOGIN, "af_login"},
    {"AD_PLAT", UsageConst::AD_PLAT, "ad_platform"},
    {"AD_PLACEMENT_ID", UsageConst::AD_PLACEMENT_ID, "placement"},
    {"AD_TYPE", UsageConst::AD_TYPE, "ad_type"},
    {"AD_UNIT_ID", UsageConst::AD_UNIT_ID, "ad_unit"},
    {"AD_REVENUE", UsageConst::AD_REVENUE, "ad_revenue"},
    {"AD_SCENE_NAME", UsageConst::AD_SCENE_NAME, "ad_scene_name"},
    {"USER_GROUP", UsageConst::USER_GROUP, "user_group"},
    {"USER_GROUP_ID", UsageConst::USER_GROUP_ID, "user_group_id"},
    {"MAX_START", UsageConst::MAX_START, "max_start"},
};

// Constants whose value is their own name.
const std::vector<NameValue> kSameName = {
    {"Launch", UsageConst::Launch, "Launch"},
    {"Launcher_Page_Show", UsageConst::Launcher_Page_Show, "Launcher_Page_Show"},
    {"Launcher_Page_Play", UsageConst::Launcher_Page_Play, "Launcher_Page_Play"},
    {"Velmora_Shoppage_Show", UsageConst::Velmora_Shoppage_Show, "Velmora_Shoppage_Show"},
    {"Velmora_Shoppage_FreeAd_Click", UsageConst::Velmora_Shoppage_FreeAd_Click,
     "Velmora_Shoppage_FreeAd_Click"},
    {"Velmora_Shoppage_MaxfreeAd_Click", UsageConst::Velmora_Shoppage_MaxfreeAd_Click,
     "Velmora_Shoppage_MaxfreeAd_Click"},
    {"Velmora_Shoppage_Buy_Click", UsageConst::Velmora_Shoppage_Buy_Click,
     "Velmora_Shoppage_Buy_Click"},
    {"Velmora_Shoppage_Giftfreeready_Show", UsageConst::Velmora_Shoppage_Giftfreeready_Show,
     "Velmora_Shoppage_Giftfreeready_Show"},
    {"Velmora_Shoppage_Giftfree_Click", UsageConst::Velmora_Shoppage_Giftfree_Click,
     "Velmora_Shoppage_Giftfree_Click"},
    {"Velmora_Shoppage_Close_Click", UsageConst::Velmora_Shoppage_Close_Click,
     "Velmora_Shoppage_Close_Click"},
    {"Velmora_Shoppage_Giftsuccess_Show", UsageConst::Velmora_Shoppage_Giftsuccess_Show,
     "Velmora_Shoppage_Giftsuccess_Show"},
    {"Velmora_Settingpage_Show", UsageConst::Velmora_Settingpage_Show, "Velmora_Settingpage_Show"},
    {"Velmora_Settingpage_Back_Click", UsageConst::Velmora_Settingpage_Back_Click,
     "Velmora_Settingpage_Back_Click"},
    {"Velmora_Settingpage_Sound_Click", UsageConst::Velmora_Settingpage_Sound_Click,
     "Velmora_Settingpage_Sound_Click"},
    {"Velmora_Settingpage_Music_Click", UsageConst::Velmora_Settingpage_Music_Click,
     "Velmora_Settingpage_Music_Click"},
    {"Velmora_Settingpage_Haptic_Click", UsageConst::Velmora_Settingpage_Haptic_Click,
     "Velmora_Settingpage_Haptic_Click"},
    {"Velmora_Settingpage_Privacy_Click", UsageConst::Velmora_Settingpage_Privacy_Click,
     "Velmora_Settingpage_Privacy_Click"},
    {"Velmora_Settingpage_User_Click", UsageConst::Velmora_Settingpage_User_Click,
     "Velmora_Settingpage_User_Click"},
    {"Velmora_Settingpage_Feedback_Click", UsageConst::Velmora_Settingpage_Feedback_Click,
     "Velmora_Settingpage_Feedback_Click"},
    {"Velmora_Achievementpage_Show", UsageConst::Velmora_Achievementpage_Show,
     "Velmora_Achievementpage_Show"},
    {"Velmora_Achievementpage_Claim_Show", UsageConst::Velmora_Achievementpage_Claim_Show,
     "Velmora_Achievementpage_Claim_Show"},
    {"Velmora_Achievementpage_Claim_Click", UsageConst::Velmora_Achievementpage_Claim_Click,
     "Velmora_Achievementpage_Claim_Click"},
    {"Velmora_Offlinepop_Show", UsageConst::Velmora_Offlinepop_Show, "Velmora_Offlinepop_Show"},
    {"Velmora_Offlinepop_Double_Click", UsageConst::Velmora_Offlinepop_Double_Click,
     "Velmora_Offlinepop_Double_Click"},
    {"Velmora_Offlinepop_Back_Click", UsageConst::Velmora_Offlinepop_Back_Click,
     "Velmora_Offlinepop_Back_Click"},
    {"Cash_Page_Show", UsageConst::Cash_Page_Show, "Cash_Page_Show"},
    {"Cash_Entrance_Click", UsageConst::Cash_Entrance_Click, "Cash_Entrance_Click"},
    {"Cash_Rule_Click", UsageConst::Cash_Rule_Click, "Cash_Rule_Click"},
    {"Cash_Feedback_Click", UsageConst::Cash_Feedback_Click, "Cash_Feedback_Click"},
    {"Cash_Abnormal", UsageConst::Cash_Abnormal, "Cash_Abnormal"},
    {"Velmora_Nolandpop_Show", UsageConst::Velmora_Nolandpop_Show, "Velmora_Nolandpop_Show"},
    {"Velmora_Upgradepop_Show", UsageConst::Velmora_Upgradepop_Show, "Velmora_Upgradepop_Show"},
    {"Velmora_Giftpop_Show", UsageConst::Velmora_Giftpop_Show, "Velmora_Giftpop_Show"},
    {"Velmora_Giftpop_button_Click", UsageConst::Velmora_Giftpop_button_Click,
     "Velmora_Giftpop_button_Click"},
    {"Velmora_Giftpop_Close", UsageConst::Velmora_Giftpop_Close, "Velmora_Giftpop_Close"},
    {"Velmora_Mysterypop_Show", UsageConst::Velmora_Mysterypop_Show, "Velmora_Mysterypop_Show"},
    {"Velmora_Mysterypop_button_Click", UsageConst::Velmora_Mysterypop_button_Click,
     "Velmora_Mysterypop_button_Click"},
    {"Velmora_Giftpop_And_Mysterypop_button_Click",
     UsageConst::Velmora_Giftpop_And_Mysterypop_button_Click,
     "Velmora_Giftpop_And_Mysterypop_button_Click"},
    {"Velmora_Mysterypop_Close", UsageConst::Velmora_Mysterypop_Close, "Velmora_Mysterypop_Close"},
    {"Velmora_Doublecoinspop_Show", UsageConst::Velmora_Doublecoinspop_Show,
     "Velmora_Doublecoinspop_Show"},
    {"Velmora_Doublecoinspop_DoubleAd_Click", UsageConst::Velmora_Doublecoinspop_DoubleAd_Click,
     "Velmora_Doublecoinspop_DoubleAd_Click"},
    {"Velmora_Doublecoinspop_Back_Click", UsageConst::Velmora_Doublecoinspop_Back_Click,
     "Velmora_Doublecoinspop_Back_Click"},
    {"Velmora_Homepage_luckydrawicon_Click", UsageConst::Velmora_Homepage_luckydrawicon_Click,
     "Velmora_Homepage_luckydrawicon_Click"},
    {"Velmora_Luckydrawpage_Show", UsageConst::Velmora_Luckydrawpage_Show,
     "Velmora_Luckydrawpage_Show"},
    {"Velmora_Luckydrawpage_Back_Click", UsageConst::Velmora_Luckydrawpage_Back_Click,
     "Velmora_Luckydrawpage_Back_Click"},
    {"Velmora_Luckydrawpage_3spin_Click", UsageConst::Velmora_Luckydrawpage_3spin_Click,
     "Velmora_Luckydrawpage_3spin_Click"},
    {"Velmora_Luckydrawpage_Freespin_Click", UsageConst::Velmora_Luckydrawpage_Freespin_Click,
     "Velmora_Luckydrawpage_Freespin_Click"},
    {"Velmora_Luckydrawpage_Coinspop_Show", UsageConst::Velmora_Luckydrawpage_Coinspop_Show,
     "Velmora_Luckydrawpage_Coinspop_Show"},
    {"Velmora_Luckydrawpage_Coinspop_Get_Click",
     UsageConst::Velmora_Luckydrawpage_Coinspop_Get_Click,
     "Velmora_Luckydrawpage_Coinspop_Get_Click"},
    {"Velmora_Luckydrawpage_Coinspop_Get3_Click",
     UsageConst::Velmora_Luckydrawpage_Coinspop_Get3_Click,
     "Velmora_Luckydrawpage_Coinspop_Get3_Click"},
    {"Velmora_Luckydrawpage_Coinspop_Back_Click",
     UsageConst::Velmora_Luckydrawpage_Coinspop_Back_Click,
     "Velmora_Luckydrawpage_Coinspop_Back_Click"},
    {"Velmora_Luckydrawpage_Mysterypop_Show", UsageConst::Velmora_Luckydrawpage_Mysterypop_Show,
     "Velmora_Luckydrawpage_Mysterypop_Show"},
    {"Velmora_Luckydrawpage_Crazymodepop_Show", UsageConst::Velmora_Luckydrawpage_Crazymodepop_Show,
     "Velmora_Luckydrawpage_Crazymodepop_Show"},
    {"Velmora_Luckydrawpage_Doublecoinspop_Show",
     UsageConst::Velmora_Luckydrawpage_Doublecoinspop_Show,
     "Velmora_Luckydrawpage_Doublecoinspop_Show"},
    {"Velmora_Homepage_Delete", UsageConst::Velmora_Homepage_Delete, "Velmora_Homepage_Delete"},
    {"Velmora_DailyTaskPage_Show", UsageConst::Velmora_DailyTaskPage_Show,
     "Velmora_DailyTaskPage_Show"},
    {"Velmora_DailyTaskPage_Claim_Click", UsageConst::Velmora_DailyTaskPage_Claim_Click,
     "Velmora_DailyTaskPage_Claim_Click"},
    {"Velmora_Homepage_HandBook_Click", UsageConst::Velmora_Homepage_HandBook_Click,
     "Velmora_Homepage_HandBook_Click"},
    {"Velmora_Homepage_BuildingSell", UsageConst::Velmora_Homepage_BuildingSell,
     "Velmora_Homepage_BuildingSell"},
    {"Velmora_Handbookpage_Show", UsageConst::Velmora_Handbookpage_Show,
     "Velmora_Handbookpage_Show"},
    {"Velmora_Handbookpage_Back_Click", UsageConst::Velmora_Handbookpage_Back_Click,
     "Velmora_Handbookpage_Back_Click"},
    {"Velmora_PostCardpage_Show", UsageConst::Velmora_PostCardpage_Show,
     "Velmora_PostCardpage_Show"},
    {"Velmora_PostCardpage_ChangeButton_Show", UsageConst::Velmora_PostCardpage_ChangeButton_Show,
     "Velmora_PostCardpage_ChangeButton_Show"},
    {"Velmora_PostCardpage_Change_Click", UsageConst::Velmora_PostCardpage_Change_Click,
     "Velmora_PostCardpage_Change_Click"},
    {"Velmora_PostCardpage_Get_Click", UsageConst::Velmora_PostCardpage_Get_Click,
     "Velmora_PostCardpage_Get_Click"},
    {"Velmora_PostCardpage_Back_Click", UsageConst::Velmora_PostCardpage_Back_Click,
     "Velmora_PostCardpage_Back_Click"},
    {"Velmora_Homepage_AFK_Show", UsageConst::Velmora_Homepage_AFK_Show,
     "Velmora_Homepage_AFK_Show"},
    {"Velmora_PostCard_Count", UsageConst::Velmora_PostCard_Count, "Velmora_PostCard_Count"},
    {"Velmora_Homepage_PostCard_Click", UsageConst::Velmora_Homepage_PostCard_Click,
     "Velmora_Homepage_PostCard_Click"},
    {"Velmora_Homepage_NormalBox_Click", UsageConst::Velmora_Homepage_NormalBox_Click,
     "Velmora_Homepage_NormalBox_Click"},
    {"Velmora_commentpop_Show", UsageConst::Velmora_commentpop_Show, "Velmora_commentpop_Show"},
    {"Velmora_commentpop_Click", UsageConst::Velmora_commentpop_Click, "Velmora_commentpop_Click"},
    {"Velmora_commentpop_Back_Click", UsageConst::Velmora_commentpop_Back_Click,
     "Velmora_commentpop_Back_Click"},
    {"Velmora_commentpop_Submit_Click", UsageConst::Velmora_commentpop_Submit_Click,
     "Velmora_commentpop_Submit_Click"},
    {"Velmora_Newhousepop_Share_Click", UsageConst::Velmora_Newhousepop_Share_Click,
     "Velmora_Newhousepop_Share_Click"},
    {"Velmora_PostCardpage_Share_Click", UsageConst::Velmora_PostCardpage_Share_Click,
     "Velmora_PostCardpage_Share_Click"},
    {"Velmora_Homepage_Easillybuy_Click", UsageConst::Velmora_Homepage_Easillybuy_Click,
     "Velmora_Homepage_Easillybuy_Click"},
    {"Velmora_Homepage_Bugland_Click", UsageConst::Velmora_Homepage_Bugland_Click,
     "Velmora_Homepage_Bugland_Click"},
    {"Velmora_Buglandpop_Show", UsageConst::Velmora_Buglandpop_Show, "Velmora_Buglandpop_Show"},
    {"Pond_Buy_Click", UsageConst::Pond_Buy_Click, "Pond_Buy_Click"},
    {"Velmora_leveluppop_Show", UsageConst::Velmora_leveluppop_Show, "Velmora_leveluppop_Show"},
    {"NewAch_TipUI_Show", UsageConst::NewAch_TipUI_Show, "NewAch_TipUI_Show"},
    {"NewAch_TipUI_Click", UsageConst::NewAch_TipUI_Click, "NewAch_TipUI_Click"},
    {"NewQuest_TipUI_Show", UsageConst::NewQuest_TipUI_Show, "NewQuest_TipUI_Show"},
    {"NewQuest_TipUI_Click", UsageConst::NewQuest_TipUI_Click, "NewQuest_TipUI_Click"},
    {"NewQuest_RightInto_Click", UsageConst::NewQuest_RightInto_Click, "NewQuest_RightInto_Click"},
    {"NewQuest_NormalReward_Click", UsageConst::NewQuest_NormalReward_Click,
     "NewQuest_NormalReward_Click"},
    {"NewQuest_ThreeReward_Cliock", UsageConst::NewQuest_ThreeReward_Cliock,
     "NewQuest_ThreeReward_Cliock"},
    {"Velmora_AutoMerge_Icon_Click", UsageConst::Velmora_AutoMerge_Icon_Click,
     "Velmora_AutoMerge_Icon_Click"},
    {"Velmora_AutoMerge_Dialog_Show", UsageConst::Velmora_AutoMerge_Dialog_Show,
     "Velmora_AutoMerge_Dialog_Show"},
    {"Velmora_AutoMerge_Dialog_Start_Click", UsageConst::Velmora_AutoMerge_Dialog_Start_Click,
     "Velmora_AutoMerge_Dialog_Start_Click"},
    {"Velmora_AutoMerge_Dialog_Close_Click", UsageConst::Velmora_AutoMerge_Dialog_Close_Click,
     "Velmora_AutoMerge_Dialog_Close_Click"},
    {"Velmora_AutoMerge_Bubble_Show", UsageConst::Velmora_AutoMerge_Bubble_Show,
     "Velmora_AutoMerge_Bubble_Show"},
    {"Velmora_AutoMerge_Bubble_Click", UsageConst::Velmora_AutoMerge_Bubble_Click,
     "Velmora_AutoMerge_Bubble_Click"},
    {"Velmora_SignIn_Remind_Show", UsageConst::Velmora_SignIn_Remind_Show,
     "Velmora_SignIn_Remind_Show"},
    {"Velmora_SignIn_Remind_Click", UsageConst::Velmora_SignIn_Remind_Click,
     "Velmora_SignIn_Remind_Click"},
    {"Velmora_Gift_Crazy_Show", UsageConst::Velmora_Gift_Crazy_Show, "Velmora_Gift_Crazy_Show"},
    {"Velmora_Gift_Mystery_Show", UsageConst::Velmora_Gift_Mystery_Show,
     "Velmora_Gift_Mystery_Show"},
    {"Velmora_Gift_Coin_Show", UsageConst::Velmora_Gift_Coin_Show, "Velmora_Gift_Coin_Show"},
    {"Velmora_Gift_Crazy_Click", UsageConst::Velmora_Gift_Crazy_Click, "Velmora_Gift_Crazy_Click"},
    {"Velmora_Gift_Mystery_Click", UsageConst::Velmora_Gift_Mystery_Click,
     "Velmora_Gift_Mystery_Click"},
    {"Velmora_Gift_Coin_Click", UsageConst::Velmora_Gift_Coin_Click, "Velmora_Gift_Coin_Click"},
    {"Velmora_GDPR_Dialog_Decline", UsageConst::Velmora_GDPR_Dialog_Decline,
     "Velmora_GDPR_Dialog_Decline"},
    {"Velmora_GDPR_Dialog_Privacy_Policy_Click",
     UsageConst::Velmora_GDPR_Dialog_Privacy_Policy_Click,
     "Velmora_GDPR_Dialog_Privacy_Policy_Click"},
    {"Velmora_GDPR_Dialog_EULA_Click", UsageConst::Velmora_GDPR_Dialog_EULA_Click,
     "Velmora_GDPR_Dialog_EULA_Click"},
    {"Velmora_redenvelope_show", UsageConst::Velmora_redenvelope_show, "Velmora_redenvelope_show"},
    {"Velmora_redenvelope_click", UsageConst::Velmora_redenvelope_click,
     "Velmora_redenvelope_click"},
    {"Velmora_redenvelope_receive", UsageConst::Velmora_redenvelope_receive,
     "Velmora_redenvelope_receive"},
    {"Network_Request_Status", UsageConst::Network_Request_Status, "Network_Request_Status"},
    {"Velmora_Achievement_Complete", UsageConst::Velmora_Achievement_Complete,
     "Velmora_Achievement_Complete"},
    {"Velmora_DailyTask_Complete", UsageConst::Velmora_DailyTask_Complete,
     "Velmora_DailyTask_Complete"},
    {"Fragment_Turnable_Finish", UsageConst::Fragment_Turnable_Finish, "Fragment_Turnable_Finish"},
    {"Video_Finish", UsageConst::Video_Finish, "Video_Finish"},
    {"Level_data", UsageConst::Level_data, "Level_data"},
    {"unblock_fortune_wumble_show", UsageConst::unblock_fortune_wumble_show,
     "unblock_fortune_wumble_show"},
    {"unblock_fortune", UsageConst::unblock_fortune, "unblock_fortune"},
    {"lucky_wumble_icon", UsageConst::lucky_wumble_icon, "lucky_wumble_icon"},
    {"dog_never_get", UsageConst::dog_never_get, "dog_never_get"},
    {"dailysign_popups", UsageConst::dailysign_popups, "dailysign_popups"},
    {"Velmora_coin_get", UsageConst::Velmora_coin_get, "Velmora_coin_get"},
    {"Velmora_Doublecoinspop_click", UsageConst::Velmora_Doublecoinspop_click,
     "Velmora_Doublecoinspop_click"},
    {"Velmora_Shoppage_Click", UsageConst::Velmora_Shoppage_Click, "Velmora_Shoppage_Click"},
    {"Velmora_DailyTask_click", UsageConst::Velmora_DailyTask_click, "Velmora_DailyTask_click"},
    {"Velmora_Achievement_Click", UsageConst::Velmora_Achievement_Click,
     "Velmora_Achievement_Click"},
    {"Homepage_generate_click", UsageConst::Homepage_generate_click, "Homepage_generate_click"},
};

// Attribution milestones; their tokens are ours.
const std::vector<NameToken> kMilestones = {
    {"level2", UsageConst::level2},
    {"level3", UsageConst::level3},
    {"level4", UsageConst::level4},
    {"level5", UsageConst::level5},
    {"level10", UsageConst::level10},
    {"level15", UsageConst::level15},
    {"level20", UsageConst::level20},
    {"level25", UsageConst::level25},
    {"level30", UsageConst::level30},
    {"level35", UsageConst::level35},
    {"level40", UsageConst::level40},
    {"level45", UsageConst::level45},
    {"level50", UsageConst::level50},
    {"user_group_a", UsageConst::user_group_a},
    {"user_group_b", UsageConst::user_group_b},
    {"user_group_c", UsageConst::user_group_c},
    {"user_group_d", UsageConst::user_group_d},
    {"max_start", UsageConst::max_start},
    {"ad_request", UsageConst::ad_request},
    {"ad_should_show", UsageConst::ad_should_show},
    {"ad_shown", UsageConst::ad_shown},
    {"ad_click", UsageConst::ad_click},
    {"first_open", UsageConst::first_open},
    {"launcher_page_show", UsageConst::launcher_page_show},
    {"launch", UsageConst::launch},
    {"homepage_show", UsageConst::homepage_show},
    {"new_user_guidance", UsageConst::new_user_guidance},
    {"merge_click", UsageConst::merge_click},
    {"dailytask_page_Show", UsageConst::dailytask_page_Show},
    {"free_page_show", UsageConst::free_page_show},
    {"cash_page_show", UsageConst::cash_page_show},
    {"lucky_wumble_show", UsageConst::lucky_wumble_show},
    {"prize_center_page_show", UsageConst::prize_center_page_show},
};

// The home-page constants carry their names without the "Velmora_" prefix; the new-house pop-up
// carries the level-up name.
const std::vector<NameValue> kPrefixDropped = {
    {"Velmora_Homepage_Show", UsageConst::Velmora_Homepage_Show, "Homepage_Show"},
    {"Velmora_Homepage_Setting_Click", UsageConst::Velmora_Homepage_Setting_Click,
     "Homepage_Setting_Click"},
    {"Velmora_Homepage_Merge_Click", UsageConst::Velmora_Homepage_Merge_Click,
     "Homepage_Merge_Click"},
    {"Velmora_Homepage_Swap_Click", UsageConst::Velmora_Homepage_Swap_Click, "Homepage_Swap_Click"},
    {"Velmora_Homepage_Gift_Click", UsageConst::Velmora_Homepage_Gift_Click, "Homepage_Gift_Click"},
    {"Velmora_Homepage_Mystery_Click", UsageConst::Velmora_Homepage_Mystery_Click,
     "Homepage_Mystery_Click"},
    {"Velmora_Homepage_Downbox_Click", UsageConst::Velmora_Homepage_Downbox_Click,
     "Homepage_Downbox_Click"},
    {"Velmora_Homepage_Any_Box_Show", UsageConst::Velmora_Homepage_Any_Box_Show,
     "Homepage_Any_Box_Show"},
    {"Velmora_Homepage_Free_Show", UsageConst::Velmora_Homepage_Free_Show, "Homepage_Free_Show"},
    {"Velmora_Homepage_Normal_Show", UsageConst::Velmora_Homepage_Normal_Show,
     "Homepage_Normal_Show"},
    {"Velmora_Homepage_Mystery_Show", UsageConst::Velmora_Homepage_Mystery_Show,
     "Homepage_Mystery_Show"},
    {"Velmora_Newhousepop_Show", UsageConst::Velmora_Newhousepop_Show, "Levelup_Show"},
};

// Joins the event tables into one list, so a row added to one of them is picked up by both tests
// that call this. The milestones stay out, since their rows have no expected value to compare.
std::vector<NameValue> AllEventTables() {
    // Copies the table, because the inserts below need a list that may grow and the original is
    // constant. The copy is cheap, as a row is just three views.
    std::vector<NameValue> all = kRenamed;
    // The order of joining affects the order of failure messages and not the outcome, since the
    // tests take rows one by one or search by name.
    all.insert(all.end(), kPrefixDropped.begin(), kPrefixDropped.end());
    // By far the largest table, with 125 rows. A constant belongs in it when its value repeats its
    // identifier exactly; when the two differ, it goes into one of the other two.
    all.insert(all.end(), kSameName.begin(), kSameName.end());
    // With the tables as they stand this is 23 + 12 + 125 = 160 rows.
    return all;
}

// Looks at the constants directly and not through the list from All(), so a wrong value shows up
// here even if that list repeats the same mistake.
TEST(UsageConstTest, EveryEventConstantHasTheExpectedValue) {
    // The loop keeps the returned vector alive until it ends, so row may refer into it without a
    // copy.
    for (const NameValue& row : AllEventTables()) {
        // Compares the characters, case included. For Velmora_Newhousepop_Show both sides must be
        // Levelup_Show, although the identifier suggests something else. A mismatch is noted and
        // the loop goes on, so one run reports the wrong constants together.
        EXPECT_EQ(row.constant, row.expected) << row.name;
    }
}

// The code's own list must hold exactly the constants above and the milestones, by name, with the
// same values: a constant missing from the list, listed twice or listed with another value fails.
TEST(UsageConstTest, TheFullListIsTheCatalogue) {
    const auto all = UsageConst::All();
    // Adding a constant to the code's list or dropping one changes this total, and the number must
    // then be changed by hand here and in the sum below. A wrong total ends the test at once,
    // before the loops can add a long trail of follow-up failures.
    ASSERT_EQ(all.size(), 193u);
    // Kept in a variable because the rows are needed twice, for the sum and for the search.
    const std::vector<NameValue> events = AllEventTables();
    // The 160 event rows and 33 milestones make 193. This guards the tables themselves: a row
    // deleted here by accident would otherwise just mean one constant fewer to check. The sum is
    // good evidence as long as no name stands in two rows, so a new row must not repeat one.
    ASSERT_EQ(events.size() + kMilestones.size(), 193u);

    // Collects the names in the code's list, first to notice repeats and later to look up the
    // milestones. The comparison heeds case, so MAX_START and max_start are two separate entries.
    std::set<std::string_view> names;
    for (const auto& entry : all) {
        // insert gives false in second when the name is already in the set, which is how a repeat
        // shows. The total alone would miss a repeat that hides a gap: 192 different names with
        // one of them listed twice still count 193.
        EXPECT_TRUE(names.insert(entry.name).second) << "listed twice: " << entry.name;
    }
    // Goes from the tables to the list. With equal totals and no repeats, finding the expected
    // names also means that the list holds nothing beyond them.
    for (const NameValue& row : events) {
        // Starts at false for each row, so a match for an earlier name can't count for a later
        // one.
        bool found = false;
        // A plain scan is enough: 160 rows times 193 entries are 30880 comparisons. It also gives
        // access to the entry's value, which the set of names does not hold.
        for (const auto& entry : all) {
            // Matches on the name and not on the value, because the two may differ. FB_AD_QUERY is
            // found under its name and must then hold ad_request.
            if (entry.name == row.name) {
                // The scan does not stop at a match, so if a name were listed twice, both of its
                // values would be compared.
                found = true;
                // Checks the value stored in the list. The constant itself is compared in the test
                // above, and the two checks together tie constant, list entry and literal to one
                // value.
                EXPECT_EQ(entry.value, row.expected) << row.name;
            }
        }
        // A name without an entry would leave the value check above unvisited and the row would
        // pass in silence, so absence is reported on its own.
        EXPECT_TRUE(found) << "not in the list: " << row.name;
    }
    // The set built from the list answers for the milestones, as presence is the question here and
    // no entry has to be read.
    for (const NameToken& row : kMilestones) {
        // For a set, count is 0 or 1, which the check reads as false or true.
        EXPECT_TRUE(names.count(row.name)) << "milestone not in the list: " << row.name;
    }
}

// The tokens are not spelled out in the table, so this test holds them to common rules: six
// characters, lower-case letters and digits, no repeats, and a lookup that agrees with the
// constant.
TEST(UsageConstTest, MilestoneTokensAreDistinctSixCharacterTokens) {
    const auto tokens = UsageConst::AttributionTokens();
    // Both sides are 33 with the table as it stands. A token added to the code without a row here,
    // or a row without a token, stops the test before the loop, so no milestone slips past the
    // checks below.
    ASSERT_EQ(tokens.size(), kMilestones.size());
    // Declared outside the loop because uniqueness is a matter between rows: it gathers the tokens
    // met so far.
    std::set<std::string_view> seen;
    for (const NameToken& row : kMilestones) {
        // A wrong length ends the test at the first such row, so rows after it are not examined in
        // that run. The message names the milestone, which leads to the constant to look at.
        ASSERT_EQ(row.token.size(), 6u) << row.name;
        for (char c : row.token) {
            // Two explicit ranges are stricter than isalnum, which accepts capitals and follows
            // the current locale. A token like ab12cd passes, while Ab12cd fails on its first
            // character. The message shows the character, and the loop carries on to the rest of
            // the token.
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                << row.name << " has '" << c << "'";
        }
        // An attribution call carries the token and not the milestone's name, so two milestones
        // with one token could not be told apart by whoever receives it. The row named in the
        // message is the later of the two; the earlier one has to be searched for.
        EXPECT_TRUE(seen.insert(row.token).second) << "token used twice: " << row.name;
        // Goes from the name through the code's own lookup and compares the result with the
        // constant. Two tokens swapped in the lookup would still be well formed and distinct, so
        // this is the check that would notice.
        EXPECT_EQ(UsageConst::TokenOf(row.name), row.token) << row.name;
    }
    // An event name is not a milestone.
    EXPECT_EQ(UsageConst::TokenOf("Launch"), "");
    // The lookup heeds case: launch is a milestone with a token, while Launch, tried just above,
    // is an event and must not be taken for it.
    EXPECT_EQ(UsageConst::TokenOf(""), "");
}

}  // namespace
}  // namespace wumble
