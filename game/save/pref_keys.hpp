#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Every preference key of the game, as stored. Fixed keys are used as they are; per-city keys are
// built from a fixed part and the city name with NamePlusCity (name first) or CityPlusName (city
// first). Owners give each key its meaning, kind and default; this catalogue only fixes the texts,
// so that a typo cannot split one stored value into two.
namespace wumble::prefkeys {

// Countdown labels (one text key per persistent countdown).
inline constexpr std::string_view FreeMergeCooldown = "FreeMergeCooldown";
inline constexpr std::string_view GuardSushiCooldown = "GuardSushiCooldown";

// Static data: the chosen country code, and the code the player chose in the country chooser
// (empty until the player chooses one).
inline constexpr std::string_view CountrySide = "CountrySide";
inline constexpr std::string_view PlayerCountrySide = "PlayerCountrySide";

// Saved-state helpers: the video-usage record, and where an unreadable one is kept.
inline constexpr std::string_view Key_VideoUsage = "Key_VideoUsage";
inline constexpr std::string_view Key_VideoUsage_corrupt = "Key_VideoUsage_corrupt";

// City state. CURRENT_CITY_DATA follows the city name; CURRENT_CITY_DATA_BAK keeps a city text
// that could not be read.
inline constexpr std::string_view CURRENT_CITY_DATA = "CURRENT_CITY_DATA";
inline constexpr std::string_view CURRENT_CITY_DATA_BAK = "CURRENT_CITY_DATA_BAK";
inline constexpr std::string_view CURRENT_CITY = "CURRENT_CITY";
inline constexpr std::string_view FirstActiveTime = "FirstActiveTime";
inline constexpr std::string_view LAST_OPEN_APP_DATE = "LAST_OPEN_APP_DATE";
inline constexpr std::string_view ALL_CITY_MAX_LEVEL = "ALL_CITY_MAX_LEVEL";
inline constexpr std::string_view IS_CITY_PURCHASED = "IS_CITY_PURCHASED";
inline constexpr std::string_view FREE_ITEM_SLOT_BEFORE_CITY_CHANGE =
    "FREE_ITEM_SLOT_BEFORE_CITY_CHANGE";
inline constexpr std::string_view video_level = "video_level";

// House spawner.
inline constexpr std::string_view is_first_mystery_box = "is_first_mystery_box";

// Level progress. LEVLE_AD_GRID follows the city name and is spelled so in stored data;
// CityLEVLE_AD_GRID is its older, city-less form.
inline constexpr std::string_view LEVLE_AD_GRID = "LEVLE_AD_GRID";
inline constexpr std::string_view CityLEVLE_AD_GRID = "CityLEVLE_AD_GRID";
inline constexpr std::string_view CURRENT_LEVEL = "CURRENT_LEVEL";
inline constexpr std::string_view CURRENT_XP = "CURRENT_XP";

// Discovery, city switch and rebuild.
inline constexpr std::string_view REBUILD_BUBBLE_DATE = "REBUILD_BUBBLE_DATE";
inline constexpr std::string_view CITY_UNLOCK_BUBBLE_SHOWED = "CITY_UNLOCK_BUBBLE_SHOWED";

// Coin ledger. COINS follows the city name.
inline constexpr std::string_view COINS = "COINS";
inline constexpr std::string_view kPlayerUserCoinData = "kPlayerUserCoinData";
inline constexpr std::string_view kUserLTMAXValue = "kUserLTMAXValue";
inline constexpr std::string_view kFirstBuildStock130 = "kFirstBuildStock130";
inline constexpr std::string_view kNotFistBuildStock130 = "kNotFistBuildStock130";
inline constexpr std::string_view klastOpenAppDate = "klastOpenAppDate";
inline constexpr std::string_view kHasInitCoinRangeStock = "kHasInitCoinRangeStock";
inline constexpr std::string_view MERGE_REWARD_COIN_COUNT = "MERGE_REWARD_COIN_COUNT";
inline constexpr std::string_view kUserPlayDayIndex = "kUserPlayDayIndex";
inline constexpr std::string_view kHasShownGainGoldDialogBefore = "kHasShownGainGoldDialogBefore";

// Shop. Shop follows the city name; ShopNextGiftTime is followed by it.
inline constexpr std::string_view Shop = "Shop";
inline constexpr std::string_view ShopInited = "ShopInited";
inline constexpr std::string_view ShopNextGiftTime = "ShopNextGiftTime";

// Offline earnings (followed by the city name).
inline constexpr std::string_view LAST_STOP_TIME = "LAST_STOP_TIME";
inline constexpr std::string_view FIRST_ENTER_TIME = "FIRST_ENTER_TIME";

// Boosts (followed by the city name).
inline constexpr std::string_view DOUBLE_TIME_TO = "DOUBLE_TIME_TO";
inline constexpr std::string_view BETTER_BOX_TIME_TO = "BETTER_BOX_TIME_TO";
inline constexpr std::string_view FASTER_GET_BOX_TIME_TO = "FASTER_GET_BOX_TIME_TO";
inline constexpr std::string_view AUTO_MERGE_TIME_TO = "AUTO_MERGE_TIME_TO";
inline constexpr std::string_view TV_AD_DATE = "TV_AD_DATE";
inline constexpr std::string_view TV_AD_COUNT_TODATE = "TV_AD_COUNT_TODATE";

// Lucky spin. TODAY_3TURN_CHANCE is followed by a long date text.
inline constexpr std::string_view TURNTABLE_NEXT_FREE_TIME = "TURNTABLE_NEXT_FREE_TIME";
inline constexpr std::string_view TODAY_3TURN_CHANCE = "TODAY_3TURN_CHANCE";
inline constexpr std::string_view kHasShowSpinGuid = "kHasShowSpinGuid";

// Fortune creature. FORTUNE_DOG_NUM is followed by the kind name.
inline constexpr std::string_view FORTUNE_DOG_NUM = "FORTUNE_DOG_NUM";
inline constexpr std::string_view NOEXISTING_FORTUNE_DOG_INDEX = "NOEXISTING_FORTUNE_DOG_INDEX";
inline constexpr std::string_view kExperienceFortuneDogTime = "kExperienceFortuneDogTime";
inline constexpr std::string_view kCurrentExperienceFortuneDogData =
    "kCurrentExperienceFortuneDogData";
inline constexpr std::string_view kLastInitFortuneDogTime = "kLastInitFortuneDogTime";
inline constexpr std::string_view kTotalGotExperienceDogMoney = "kTotalGotExperienceDogMoney";

// Egg smash and card flop.
inline constexpr std::string_view userDrawCount = "userDrawCount";
inline constexpr std::string_view p30pieceCount = "p30pieceCount";

// Collections: city + infix + postcard id.
inline constexpr std::string_view kCollectionInfix = "_collection_";
inline constexpr std::string_view kCollectionNewInfix = "_col_new_";

// Reward dialogs.
inline constexpr std::string_view LastOpenTime = "LastOpenTime";

// Daily tasks. The counters and TASK_LAST_DAY are followed by the city name; a task's claim key
// is city + kTaskInfix + task id.
inline constexpr std::string_view TASK_LAST_DAY = "TASK_LAST_DAY";
inline constexpr std::string_view TASK_AD_COUNT = "TASK_AD_COUNT";
inline constexpr std::string_view TASK_BUY_BUILDING = "TASK_BUY_BUILDING";
inline constexpr std::string_view TASK_MERGE_HOUSE = "TASK_MERGE_HOUSE";
inline constexpr std::string_view TASK_OPEN_NORMAL = "TASK_OPEN_NORMAL";
inline constexpr std::string_view TASK_OPEN_MYSTERY = "TASK_OPEN_MYSTERY";
inline constexpr std::string_view TASK_ACTIVE_DAILY = "TASK_ACTIVE_DAILY";
inline constexpr std::string_view TASK_TURNTABLE = "TASK_TURNTABLE";
inline constexpr std::string_view TASK_MYSTERLVUP = "TASK_MYSTERLVUP";
inline constexpr std::string_view TASK_BUYATSHOP = "TASK_BUYATSHOP";
inline constexpr std::string_view kTaskInfix = "TASK";
inline constexpr std::string_view CouldGetRewardCount = "CouldGetRewardCount";

// Quests (followed by the city name).
inline constexpr std::string_view QUEST_CURRENT_ID = "QUEST_CURRENT_ID";
inline constexpr std::string_view QUEST_CURRENT_PERCENT = "QUEST_CURRENT_PERCENT";

// Achievements: city + infix + tier id.
inline constexpr std::string_view kAchievementInfix = "_achi_";

// Red dots.
inline constexpr std::string_view DAILY_CHECK_DATE = "DAILY_CHECK_DATE";

// Cash redemption.
inline constexpr std::string_view REDEEM_Y0 = "REDEEM_Y0";
inline constexpr std::string_view REDEEM_A = "REDEEM_A";
inline constexpr std::string_view ENTER_REDEEM_TIME = "ENTER_REDEEM_TIME";
inline constexpr std::string_view CURRENT_REDEEM_TIME = "CURRENT_REDEEM_TIME";

// Prize center.
inline constexpr std::string_view KEY_NEXT_DAY_OVER_DUE = "KEY_NEXT_DAY_OVER_DUE";

// Server access.
inline constexpr std::string_view DeviceInfo = "DeviceInfo";
inline constexpr std::string_view server_region = "server_region";
inline constexpr std::string_view PRIZE_CENTER_VERSION = "PRIZE_CENTER_VERSION";
inline constexpr std::string_view RESOURCE_HELPER_RESOURCE_INFO_DATA =
    "RESOURCE_HELPER_RESOURCE_INFO_DATA";
inline constexpr std::string_view LOCAL_IMAGE_CACHE = "LOCAL_IMAGE_CACHE";

// Android side: attribution.
inline constexpr std::string_view AF_MEDIA_SOURCE = "AF_MEDIA_SOURCE";
inline constexpr std::string_view KEY_NON_ORGANIC_CAMPAINUSER = "KEY_NON_ORGANIC_CAMPAINUSER";

// Experiments and user groups.
inline constexpr std::string_view USER_GROUP_AD_SHOWN_TIMES = "USER_GROUP_AD_SHOWN_TIMES";
inline constexpr std::string_view USER_GROUP_AD_CLICK_TIMES = "USER_GROUP_AD_CLICK_TIMES";
inline constexpr std::string_view CURRENT_USER_GROUP = "CURRENT_USER_GROUP";
inline constexpr std::string_view kBonusAwardDogV2Value = "kBonusAwardDogV2Value";

// Ad placements.
inline constexpr std::string_view kAdHintShown = "kAdHintShown";
inline constexpr std::string_view shouldShowLaunchInterstialAdsKey =
    "shouldShowLaunchInterstialAdsKey";

// Sound and settings.
inline constexpr std::string_view SOUND = "SOUND";
inline constexpr std::string_view MUSIC = "MUSIC";
inline constexpr std::string_view HAPTIC = "HAPTIC";

// Tutorial and feature guides (Feature_Guide_ is followed by the guide index).
inline constexpr std::string_view ShouldMergeTutorial = "ShouldMergeTutorial";
inline constexpr std::string_view TutorialNewIndex = "TutorialNewIndex";
inline constexpr std::string_view hasEnterCash = "hasEnterCash";
inline constexpr std::string_view Feature_Guide_ = "Feature_Guide_";

// Launch page and consent.
inline constexpr std::string_view GDPR_ACCEPTED = "GDPR_ACCEPTED";
inline constexpr std::string_view SHOW_BONUS_DOG_V2 = "SHOW_BONUS_DOG_V2";
inline constexpr std::string_view CASH_OPTIMIZE = "CASH_OPTIMIZE";
inline constexpr std::string_view IS_PRIZE_CENTER_DYNAMIC = "IS_PRIZE_CENTER_DYNAMIC";

// Notifications, check-in campaign and rating.
inline constexpr std::string_view starLevels = "starLevels";
inline constexpr std::string_view kClickLaterTimes = "kClickLaterTimes";
inline constexpr std::string_view AMAZON_SIGN_TYPE = "AMAZON_SIGN_TYPE";
inline constexpr std::string_view AMAZON_SIGN_COUNT = "AMAZON_SIGN_COUNT";
inline constexpr std::string_view AMAZON_SIGN_TOTAL = "AMAZON_SIGN_TOTAL";
inline constexpr std::string_view timeMark = "timeMark";
inline constexpr std::string_view AMAZON_SIGN_LAST_POP_SHOW = "AMAZON_SIGN_LAST_POP_SHOW";

// Read but never raised by the game.
inline constexpr std::string_view luckydraw_total = "luckydraw_total";
inline constexpr std::string_view luckydraw_level = "luckydraw_level";
inline constexpr std::string_view video_total = "video_total";
inline constexpr std::string_view KEY_TOTAL_PLAY_TIME = "KEY_TOTAL_PLAY_TIME";
inline constexpr std::string_view KEY_TASK_LEVEL_COUNT = "KEY_TASK_LEVEL_COUNT";
inline constexpr std::string_view INIT_VERSION = "INIT_VERSION";

// Every fixed text above, for checks over the whole catalogue.
inline constexpr std::array kAll = {
    FreeMergeCooldown,
    GuardSushiCooldown,
    CountrySide,
    PlayerCountrySide,
    Key_VideoUsage,
    Key_VideoUsage_corrupt,
    CURRENT_CITY_DATA,
    CURRENT_CITY_DATA_BAK,
    CURRENT_CITY,
    FirstActiveTime,
    LAST_OPEN_APP_DATE,
    ALL_CITY_MAX_LEVEL,
    IS_CITY_PURCHASED,
    FREE_ITEM_SLOT_BEFORE_CITY_CHANGE,
    video_level,
    is_first_mystery_box,
    LEVLE_AD_GRID,
    CityLEVLE_AD_GRID,
    CURRENT_LEVEL,
    CURRENT_XP,
    REBUILD_BUBBLE_DATE,
    CITY_UNLOCK_BUBBLE_SHOWED,
    COINS,
    kPlayerUserCoinData,
    kUserLTMAXValue,
    kFirstBuildStock130,
    kNotFistBuildStock130,
    klastOpenAppDate,
    kHasInitCoinRangeStock,
    MERGE_REWARD_COIN_COUNT,
    kUserPlayDayIndex,
    kHasShownGainGoldDialogBefore,
    Shop,
    ShopInited,
    ShopNextGiftTime,
    LAST_STOP_TIME,
    FIRST_ENTER_TIME,
    DOUBLE_TIME_TO,
    BETTER_BOX_TIME_TO,
    FASTER_GET_BOX_TIME_TO,
    AUTO_MERGE_TIME_TO,
    TV_AD_DATE,
    TV_AD_COUNT_TODATE,
    TURNTABLE_NEXT_FREE_TIME,
    TODAY_3TURN_CHANCE,
    kHasShowSpinGuid,
    FORTUNE_DOG_NUM,
    NOEXISTING_FORTUNE_DOG_INDEX,
    kExperienceFortuneDogTime,
    kCurrentExperienceFortuneDogData,
    kLastInitFortuneDogTime,
    kTotalGotExperienceDogMoney,
    userDrawCount,
    p30pieceCount,
    kCollectionInfix,
    kCollectionNewInfix,
    LastOpenTime,
    TASK_LAST_DAY,
    TASK_AD_COUNT,
    TASK_BUY_BUILDING,
    TASK_MERGE_HOUSE,
    TASK_OPEN_NORMAL,
    TASK_OPEN_MYSTERY,
    TASK_ACTIVE_DAILY,
    TASK_TURNTABLE,
    TASK_MYSTERLVUP,
    TASK_BUYATSHOP,
    kTaskInfix,
    CouldGetRewardCount,
    QUEST_CURRENT_ID,
    QUEST_CURRENT_PERCENT,
    kAchievementInfix,
    DAILY_CHECK_DATE,
    REDEEM_Y0,
    REDEEM_A,
    ENTER_REDEEM_TIME,
    CURRENT_REDEEM_TIME,
    KEY_NEXT_DAY_OVER_DUE,
    DeviceInfo,
    server_region,
    PRIZE_CENTER_VERSION,
    RESOURCE_HELPER_RESOURCE_INFO_DATA,
    LOCAL_IMAGE_CACHE,
    AF_MEDIA_SOURCE,
    KEY_NON_ORGANIC_CAMPAINUSER,
    USER_GROUP_AD_SHOWN_TIMES,
    USER_GROUP_AD_CLICK_TIMES,
    CURRENT_USER_GROUP,
    kBonusAwardDogV2Value,
    kAdHintShown,
    shouldShowLaunchInterstialAdsKey,
    SOUND,
    MUSIC,
    HAPTIC,
    ShouldMergeTutorial,
    TutorialNewIndex,
    hasEnterCash,
    Feature_Guide_,
    GDPR_ACCEPTED,
    SHOW_BONUS_DOG_V2,
    CASH_OPTIMIZE,
    IS_PRIZE_CENTER_DYNAMIC,
    starLevels,
    kClickLaterTimes,
    AMAZON_SIGN_TYPE,
    AMAZON_SIGN_COUNT,
    AMAZON_SIGN_TOTAL,
    timeMark,
    AMAZON_SIGN_LAST_POP_SHOW,
    luckydraw_total,
    luckydraw_level,
    video_total,
    KEY_TOTAL_PLAY_TIME,
    KEY_TASK_LEVEL_COUNT,
    INIT_VERSION,
};

// "LAST_STOP_TIME" + "Shanghai" → "LAST_STOP_TIMEShanghai".
[[nodiscard]] inline std::string NamePlusCity(std::string_view name, std::string_view city) {
    std::string key;
    key.reserve(name.size() + city.size());
    key.append(name).append(city);
    return key;
}

// "Shanghai" + "COINS" → "ShanghaiCOINS".
[[nodiscard]] inline std::string CityPlusName(std::string_view city, std::string_view name) {
    return NamePlusCity(city, name);
}

// city + infix + decimal id: "Shanghai" + "_achi_" + 12 → "Shanghai_achi_12".
[[nodiscard]] inline std::string CityInfixId(std::string_view city, std::string_view infix,
                                             std::int32_t id) {
    std::string key = NamePlusCity(city, infix);
    key += std::to_string(id);
    return key;
}

}  // namespace wumble::prefkeys
