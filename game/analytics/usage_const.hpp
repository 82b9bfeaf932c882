/*
 * Turns two macro lists into compile-time string constants, so that code names an event or token
 * as a class member and an unknown one fails to build. UsageConst expands both lists into its
 * members; the lists stay defined after the class because the source file expands them again into
 * tables of name and value. All() and AttributionTokens() hand out views of those tables, while
 * TokenOf() searches the token table for a name given as text at run time. Nothing here sends an
 * event or holds changing state, so no call has to come before another.
 */
#pragma once

#include <span>
#include <string_view>

// The analytics catalogue: the event names and parameter names that features record, and the
// attribution tokens sent at the game's milestones. Each constant is written once below; the
// class members, the full list and the token list are all made from these two lists.

// clang-format off
// X(name, value) for every event and parameter name. Most values equal the name; the ad and
// tutorial records carry the analytics service's own names, and the home-page events carry their
// names without the "Velmora_" prefix.
#define WUMBLE_USAGE_CONST_EVENTS(X) \
    X(FB_AD_QUERY, "ad_request") \
    X(FB_AD_SHOWN, "ad_shown") \
    X(FB_AD_CLICK, "ad_click_call") \
    X(FB_AD_REWARD, "ad_reward_call") \
    X(FB_GUIDE_START, "tutorial_begin") \
    X(FB_GUIDE_END, "tutorial_complete") \
    X(FB_LOGIN, "login") \
    X(FB_PURCHASE, "purchase") \
    X(AD_SHOULD_SHOW, "ad_should_show") \
    X(AD_CLOSE, "ad_close") \
    X(AF_TUTORIAL_COMPLETION, "af_tutorial_completion") \
    X(AF_AD_CLICK, "af_ad_click") \
    X(AF_AD_VIEW, "af_ad_view") \
    X(AF_LOGIN, "af_login") \
    X(AD_PLAT, "ad_platform") \
    X(AD_PLACEMENT_ID, "placement") \
    X(AD_TYPE, "ad_type") \
    X(AD_UNIT_ID, "ad_unit") \
    X(AD_REVENUE, "ad_revenue") \
    X(AD_SCENE_NAME, "ad_scene_name") \
    X(USER_GROUP, "user_group") \
    X(USER_GROUP_ID, "user_group_id") \
    X(MAX_START, "max_start") \
    X(Velmora_Homepage_Show, "Homepage_Show") \
    X(Velmora_Homepage_Setting_Click, "Homepage_Setting_Click") \
    X(Velmora_Homepage_Merge_Click, "Homepage_Merge_Click") \
    X(Velmora_Homepage_Swap_Click, "Homepage_Swap_Click") \
    X(Velmora_Homepage_Gift_Click, "Homepage_Gift_Click") \
    X(Velmora_Homepage_Mystery_Click, "Homepage_Mystery_Click") \
    X(Velmora_Homepage_Downbox_Click, "Homepage_Downbox_Click") \
    X(Velmora_Homepage_Any_Box_Show, "Homepage_Any_Box_Show") \
    X(Velmora_Homepage_Free_Show, "Homepage_Free_Show") \
    X(Velmora_Homepage_Normal_Show, "Homepage_Normal_Show") \
    X(Velmora_Homepage_Mystery_Show, "Homepage_Mystery_Show") \
    X(Velmora_Newhousepop_Show, "Levelup_Show") \
    X(Launch, "Launch") \
    X(Launcher_Page_Show, "Launcher_Page_Show") \
    X(Launcher_Page_Play, "Launcher_Page_Play") \
    X(Velmora_Shoppage_Show, "Velmora_Shoppage_Show") \
    X(Velmora_Shoppage_FreeAd_Click, "Velmora_Shoppage_FreeAd_Click") \
    X(Velmora_Shoppage_MaxfreeAd_Click, "Velmora_Shoppage_MaxfreeAd_Click") \
    X(Velmora_Shoppage_Buy_Click, "Velmora_Shoppage_Buy_Click") \
    X(Velmora_Shoppage_Giftfreeready_Show, "Velmora_Shoppage_Giftfreeready_Show") \
    X(Velmora_Shoppage_Giftfree_Click, "Velmora_Shoppage_Giftfree_Click") \
    X(Velmora_Shoppage_Close_Click, "Velmora_Shoppage_Close_Click") \
    X(Velmora_Shoppage_Giftsuccess_Show, "Velmora_Shoppage_Giftsuccess_Show") \
    X(Velmora_Settingpage_Show, "Velmora_Settingpage_Show") \
    X(Velmora_Settingpage_Back_Click, "Velmora_Settingpage_Back_Click") \
    X(Velmora_Settingpage_Sound_Click, "Velmora_Settingpage_Sound_Click") \
    X(Velmora_Settingpage_Music_Click, "Velmora_Settingpage_Music_Click") \
    X(Velmora_Settingpage_Haptic_Click, "Velmora_Settingpage_Haptic_Click") \
    X(Velmora_Settingpage_Privacy_Click, "Velmora_Settingpage_Privacy_Click") \
    X(Velmora_Settingpage_User_Click, "Velmora_Settingpage_User_Click") \
    X(Velmora_Settingpage_Feedback_Click, "Velmora_Settingpage_Feedback_Click") \
    X(Velmora_Achievementpage_Show, "Velmora_Achievementpage_Show") \
    X(Velmora_Achievementpage_Claim_Show, "Velmora_Achievementpage_Claim_Show") \
    X(Velmora_Achievementpage_Claim_Click, "Velmora_Achievementpage_Claim_Click") \
    X(Velmora_Offlinepop_Show, "Velmora_Offlinepop_Show") \
    X(Velmora_Offlinepop_Double_Click, "Velmora_Offlinepop_Double_Click") \
    X(Velmora_Offlinepop_Back_Click, "Velmora_Offlinepop_Back_Click") \
    X(Cash_Page_Show, "Cash_Page_Show") \
    X(Cash_Entrance_Click, "Cash_Entrance_Click") \
    X(Cash_Rule_Click, "Cash_Rule_Click") \
    X(Cash_Feedback_Click, "Cash_Feedback_Click") \
    X(Cash_Abnormal, "Cash_Abnormal") \
    X(Velmora_Nolandpop_Show, "Velmora_Nolandpop_Show") \
    X(Velmora_Upgradepop_Show, "Velmora_Upgradepop_Show") \
    X(Velmora_Giftpop_Show, "Velmora_Giftpop_Show") \
    X(Velmora_Giftpop_button_Click, "Velmora_Giftpop_button_Click") \
    X(Velmora_Giftpop_Close, "Velmora_Giftpop_Close") \
    X(Velmora_Mysterypop_Show, "Velmora_Mysterypop_Show") \
    X(Velmora_Mysterypop_button_Click, "Velmora_Mysterypop_button_Click") \
    X(Velmora_Giftpop_And_Mysterypop_button_Click, "Velmora_Giftpop_And_Mysterypop_button_Click") \
    X(Velmora_Mysterypop_Close, "Velmora_Mysterypop_Close") \
    X(Velmora_Doublecoinspop_Show, "Velmora_Doublecoinspop_Show") \
    X(Velmora_Doublecoinspop_DoubleAd_Click, "Velmora_Doublecoinspop_DoubleAd_Click") \
    X(Velmora_Doublecoinspop_Back_Click, "Velmora_Doublecoinspop_Back_Click") \
    X(Velmora_Homepage_luckydrawicon_Click, "Velmora_Homepage_luckydrawicon_Click") \
    X(Velmora_Luckydrawpage_Show, "Velmora_Luckydrawpage_Show") \
    X(Velmora_Luckydrawpage_Back_Click, "Velmora_Luckydrawpage_Back_Click") \
    X(Velmora_Luckydrawpage_3spin_Click, "Velmora_Luckydrawpage_3spin_Click") \
    X(Velmora_Luckydrawpage_Freespin_Click, "Velmora_Luckydrawpage_Freespin_Click") \
    X(Velmora_Luckydrawpage_Coinspop_Show, "Velmora_Luckydrawpage_Coinspop_Show") \
    X(Velmora_Luckydrawpage_Coinspop_Get_Click, "Velmora_Luckydrawpage_Coinspop_Get_Click") \
    X(Velmora_Luckydrawpage_Coinspop_Get3_Click, "Velmora_Luckydrawpage_Coinspop_Get3_Click") \
    X(Velmora_Luckydrawpage_Coinspop_Back_Click, "Velmora_Luckydrawpage_Coinspop_Back_Click") \
    X(Velmora_Luckydrawpage_Mysterypop_Show, "Velmora_Luckydrawpage_Mysterypop_Show") \
    X(Velmora_Luckydrawpage_Crazymodepop_Show, "Velmora_Luckydrawpage_Crazymodepop_Show") \
    X(Velmora_Luckydrawpage_Doublecoinspop_Show, "Velmora_Luckydrawpage_Doublecoinspop_Show") \
    X(Velmora_Homepage_Delete, "Velmora_Homepage_Delete") \
    X(Velmora_DailyTaskPage_Show, "Velmora_DailyTaskPage_Show") \
    X(Velmora_DailyTaskPage_Claim_Click, "Velmora_DailyTaskPage_Claim_Click") \
    X(Velmora_Homepage_HandBook_Click, "Velmora_Homepage_HandBook_Click") \
    X(Velmora_Homepage_BuildingSell, "Velmora_Homepage_BuildingSell") \
    X(Velmora_Handbookpage_Show, "Velmora_Handbookpage_Show") \
    X(Velmora_Handbookpage_Back_Click, "Velmora_Handbookpage_Back_Click") \
    X(Velmora_PostCardpage_Show, "Velmora_PostCardpage_Show") \
    X(Velmora_PostCardpage_ChangeButton_Show, "Velmora_PostCardpage_ChangeButton_Show") \
    X(Velmora_PostCardpage_Change_Click, "Velmora_PostCardpage_Change_Click") \
    X(Velmora_PostCardpage_Get_Click, "Velmora_PostCardpage_Get_Click") \
    X(Velmora_PostCardpage_Back_Click, "Velmora_PostCardpage_Back_Click") \
    X(Velmora_Homepage_AFK_Show, "Velmora_Homepage_AFK_Show") \
    X(Velmora_PostCard_Count, "Velmora_PostCard_Count") \
    X(Velmora_Homepage_PostCard_Click, "Velmora_Homepage_PostCard_Click") \
    X(Velmora_Homepage_NormalBox_Click, "Velmora_Homepage_NormalBox_Click") \
    X(Velmora_commentpop_Show, "Velmora_commentpop_Show") \
    X(Velmora_commentpop_Click, "Velmora_commentpop_Click") \
    X(Velmora_commentpop_Back_Click, "Velmora_commentpop_Back_Click") \
    X(Velmora_commentpop_Submit_Click, "Velmora_commentpop_Submit_Click") \
    X(Velmora_Newhousepop_Share_Click, "Velmora_Newhousepop_Share_Click") \
    X(Velmora_PostCardpage_Share_Click, "Velmora_PostCardpage_Share_Click") \
    X(Velmora_Homepage_Easillybuy_Click, "Velmora_Homepage_Easillybuy_Click") \
    X(Velmora_Homepage_Bugland_Click, "Velmora_Homepage_Bugland_Click") \
    X(Velmora_Buglandpop_Show, "Velmora_Buglandpop_Show") \
    X(Pond_Buy_Click, "Pond_Buy_Click") \
    X(Velmora_leveluppop_Show, "Velmora_leveluppop_Show") \
    X(NewAch_TipUI_Show, "NewAch_TipUI_Show") \
    X(NewAch_TipUI_Click, "NewAch_TipUI_Click") \
    X(NewQuest_TipUI_Show, "NewQuest_TipUI_Show") \
    X(NewQuest_TipUI_Click, "NewQuest_TipUI_Click") \
    X(NewQuest_RightInto_Click, "NewQuest_RightInto_Click") \
    X(NewQuest_NormalReward_Click, "NewQuest_NormalReward_Click") \
    X(NewQuest_ThreeReward_Cliock, "NewQuest_ThreeReward_Cliock") \
    X(Velmora_AutoMerge_Icon_Click, "Velmora_AutoMerge_Icon_Click") \
    X(Velmora_AutoMerge_Dialog_Show, "Velmora_AutoMerge_Dialog_Show") \
    X(Velmora_AutoMerge_Dialog_Start_Click, "Velmora_AutoMerge_Dialog_Start_Click") \
    X(Velmora_AutoMerge_Dialog_Close_Click, "Velmora_AutoMerge_Dialog_Close_Click") \
    X(Velmora_AutoMerge_Bubble_Show, "Velmora_AutoMerge_Bubble_Show") \
    X(Velmora_AutoMerge_Bubble_Click, "Velmora_AutoMerge_Bubble_Click") \
    X(Velmora_SignIn_Remind_Show, "Velmora_SignIn_Remind_Show") \
    X(Velmora_SignIn_Remind_Click, "Velmora_SignIn_Remind_Click") \
    X(Velmora_Gift_Crazy_Show, "Velmora_Gift_Crazy_Show") \
    X(Velmora_Gift_Mystery_Show, "Velmora_Gift_Mystery_Show") \
    X(Velmora_Gift_Coin_Show, "Velmora_Gift_Coin_Show") \
    X(Velmora_Gift_Crazy_Click, "Velmora_Gift_Crazy_Click") \
    X(Velmora_Gift_Mystery_Click, "Velmora_Gift_Mystery_Click") \
    X(Velmora_Gift_Coin_Click, "Velmora_Gift_Coin_Click") \
    X(Velmora_GDPR_Dialog_Decline, "Velmora_GDPR_Dialog_Decline") \
    X(Velmora_GDPR_Dialog_Privacy_Policy_Click, "Velmora_GDPR_Dialog_Privacy_Policy_Click") \
    X(Velmora_GDPR_Dialog_EULA_Click, "Velmora_GDPR_Dialog_EULA_Click") \
    X(Velmora_redenvelope_show, "Velmora_redenvelope_show") \
    X(Velmora_redenvelope_click, "Velmora_redenvelope_click") \
    X(Velmora_redenvelope_receive, "Velmora_redenvelope_receive") \
    X(Network_Request_Status, "Network_Request_Status") \
    X(Velmora_Achievement_Complete, "Velmora_Achievement_Complete") \
    X(Velmora_DailyTask_Complete, "Velmora_DailyTask_Complete") \
    X(Fragment_Turnable_Finish, "Fragment_Turnable_Finish") \
    X(Video_Finish, "Video_Finish") \
    X(Level_data, "Level_data") \
    X(unblock_fortune_wumble_show, "unblock_fortune_wumble_show") \
    X(unblock_fortune, "unblock_fortune") \
    X(lucky_wumble_icon, "lucky_wumble_icon") \
    X(dog_never_get, "dog_never_get") \
    X(dailysign_popups, "dailysign_popups") \
    X(Velmora_coin_get, "Velmora_coin_get") \
    X(Velmora_Doublecoinspop_click, "Velmora_Doublecoinspop_click") \
    X(Velmora_Shoppage_Click, "Velmora_Shoppage_Click") \
    X(Velmora_DailyTask_click, "Velmora_DailyTask_click") \
    X(Velmora_Achievement_Click, "Velmora_Achievement_Click") \
    X(Homepage_generate_click, "Homepage_generate_click")

// X(name, token) for every attribution milestone. The tokens are ours: six lowercase letters and
// digits each, all different, as the attribution service identifies events. This is the one place
// they are kept.
#define WUMBLE_USAGE_CONST_TOKENS(X) \
    X(level2, "5mf7n4") \
    X(level3, "78jygk") \
    X(level4, "vk4ofc") \
    X(level5, "1golhk") \
    X(level10, "4urgeb") \
    X(level15, "aca6hh") \
    X(level20, "f9641o") \
    X(level25, "ym09ce") \
    X(level30, "ckad66") \
    X(level35, "tl743g") \
    X(level40, "fc6b5a") \
    X(level45, "23zjey") \
    X(level50, "2yfma1") \
    X(user_group_a, "flynau") \
    X(user_group_b, "irn6li") \
    X(user_group_c, "onzvfp") \
    X(user_group_d, "vr43xp") \
    X(max_start, "r6qe12") \
    X(ad_request, "u0pwir") \
    X(ad_should_show, "efue1d") \
    X(ad_shown, "ejn82p") \
    X(ad_click, "lmv6n8") \
    X(first_open, "ix29jq") \
    X(launcher_page_show, "rfm0ke") \
    X(launch, "uuidhl") \
    X(homepage_show, "w5mame") \
    X(new_user_guidance, "9a45sh") \
    X(merge_click, "kkq03z") \
    X(dailytask_page_Show, "2aytec") \
    X(free_page_show, "swq5w5") \
    X(cash_page_show, "i75y34") \
    X(lucky_wumble_show, "ueruti") \
    X(prize_center_page_show, "s3y1uk")
// clang-format on

namespace wumble {

// Serves as a scope with no data per object, so callers write UsageConst::FB_LOGIN without an
// instance. A new constant needs one line in the matching list and nothing else, since the members
// and the tables grow with it; a line in the token list also becomes visible to TokenOf().
// Renaming a constant breaks its direct users at build time, but a caller that passes the old name
// to TokenOf() as text still compiles and gets an empty view. Editing a value changes no name, so
// the compiler points to none of the places that use it.
struct UsageConst {
// Makes one member per list line: X(FB_LOGIN, "login") becomes a static constexpr string_view
// called FB_LOGIN that holds "login". The semicolon belongs to the macro because the lists put
// nothing between their entries. Such a member is implicitly inline since C++17, so the source
// files that include this header share one definition and need no separate one. The first argument
// becomes an identifier and must be a legal C++ name, without hyphens, spaces or a leading digit.
// The second must be a constant expression that a string_view can be built from. The macro is
// undefined after use to keep it out of including files.
#define WUMBLE_USAGE_CONST_MEMBER(name, value) static constexpr std::string_view name = value;
    // Both lists land in the same class scope, so a name may occur just once across the two; a
    // repeat is a redeclaration and does not compile. Case tells names apart: MAX_START is an
    // event constant and max_start a token, and the same goes for Launch and launch, or
    // Cash_Page_Show and cash_page_show. Picking the wrong case therefore compiles and yields the
    // wrong kind of string. A name must also keep clear of Entry, All, AttributionTokens and
    // TokenOf, which share this scope. Reordering lines changes no member, only the order of the
    // tables.
    WUMBLE_USAGE_CONST_EVENTS(WUMBLE_USAGE_CONST_MEMBER)
    WUMBLE_USAGE_CONST_TOKENS(WUMBLE_USAGE_CONST_MEMBER)
#undef WUMBLE_USAGE_CONST_MEMBER

    struct Entry {
        // The constant's identifier as text, made with the preprocessor's # operator in the source
        // file, so it follows a rename by itself. It is unique within All(), because the
        // identifiers are members of one class, and TokenOf() compares it exactly, case included.
        // It can differ from the value: the entry of FB_GUIDE_START holds "FB_GUIDE_START" here
        // and "tutorial_begin" there. A search by name and one by value can thus end at different
        // entries: "ad_shown" is the name of a token but the value of the event FB_AD_SHOWN.
        std::string_view name;
        // What the constant holds: an event or parameter name for entries of the first list, a
        // token for those of the second. An Entry does not say which list it came from; code that
        // walks All() can tell by position, as the tokens start at index All().size() -
        // AttributionTokens().size(). Both views refer to string literals, which live as long as
        // the program, so an Entry can be copied and kept without owning any text. Unlike names,
        // values are not kept unique by the build: two lines with the same literal give two
        // entries with equal values.
        std::string_view value;
    };
    // Every constant, events first, then tokens, in the order of the lists above.
    [[nodiscard]] static std::span<const Entry> All();
    // The attribution tokens alone.
    [[nodiscard]] static std::span<const Entry> AttributionTokens();
    // The token of a milestone by its constant's name ("level10"); empty when there is none.
    [[nodiscard]] static std::string_view TokenOf(std::string_view name);
};

}  // namespace wumble
