#pragma once

#include <array>
#include <string>
#include <string_view>

// Every sprite path the art code registers. Scene code names sprites through these constants so
// that a path is written once.
namespace wumble::sprites {

// Creatures: kBuildingPrefix + building id (10000 + level), e.g. "Sprites/Buildings/10001".
inline constexpr std::string_view kBuildingPrefix = "Sprites/Buildings/";
inline constexpr int kFirstBuildingId = 10001;
inline constexpr int kCreatureLevels = 50;

// Boxes: kBoxPrefix + ChestType (0 normal, 1 mystery, 2 free, 3 puzzle).
inline constexpr std::string_view kBoxPrefix = "Sprites/Box/";
inline constexpr int kChestTypes = 4;
// The box button's picture while a mystery box is coming.
inline constexpr std::string_view kGiftBox = "Sprites/Box/gift_box";

// Board.
inline constexpr std::string_view kSlot = "Sprites/UI/slot";
inline constexpr std::string_view kSlotAd = "Sprites/UI/slot_ad";
inline constexpr std::string_view kAdSlotHint = "Sprites/GameScreen/ic_grid_ad_unlock_tips";
inline constexpr std::string_view kMergeHighlight = "Sprites/UI/merge_highlight";
inline constexpr std::string_view kLevelBadge = "Sprites/UI/level_badge";
inline constexpr std::string_view kTrashClosed = "Sprites/UI/trash_closed";
inline constexpr std::string_view kTrashOpen = "Sprites/UI/trash_open";
inline constexpr std::string_view kBoxButton = "Sprites/UI/box_button";
inline constexpr std::string_view kBoxButtonFill = "Sprites/UI/box_button_fill";
inline constexpr std::string_view kCoinBurst = "Sprites/UI/coin_burst";
inline constexpr std::string_view kMainBackground = "Sprites/UI/main_background";

// Icons and widgets.
inline constexpr std::string_view kCoin = "Sprites/UI/coin";
inline constexpr std::string_view kCash = "Sprites/UI/cash";
// A country's cash picture: kCashIconPrefix + the country table's cash icon name.
inline constexpr std::string_view kCashIconPrefix = "Sprites/UI/";
inline constexpr std::array<std::string_view, 13> kCountryCash = {
    "Sprites/UI/cash_us", "Sprites/UI/cash_gb", "Sprites/UI/cash_de", "Sprites/UI/cash_es",
    "Sprites/UI/cash_mx", "Sprites/UI/cash_fr", "Sprites/UI/cash_id", "Sprites/UI/cash_jp",
    "Sprites/UI/cash_kr", "Sprites/UI/cash_br", "Sprites/UI/cash_ru", "Sprites/UI/cash_th",
    "Sprites/UI/cash_vn",
};
inline constexpr std::string_view kExpBarBack = "Sprites/UI/exp_bar_back";
inline constexpr std::string_view kExpBarFill = "Sprites/UI/exp_bar_fill";
inline constexpr std::string_view kSettings = "Sprites/UI/settings";
inline constexpr std::string_view kStar = "Sprites/UI/star";
inline constexpr std::string_view kClose = "Sprites/UI/close";
inline constexpr std::string_view kVideoPlay = "Sprites/UI/video_play";
inline constexpr std::string_view kPanel = "Sprites/UI/panel";
inline constexpr std::string_view kButtonGreen = "Sprites/UI/button_green";
inline constexpr std::string_view kButtonBlue = "Sprites/UI/button_blue";
inline constexpr std::string_view kButtonOrange = "Sprites/UI/button_orange";
inline constexpr std::string_view kButtonGrey = "Sprites/UI/button_grey";
inline constexpr std::string_view kTv = "Sprites/UI/tv";
inline constexpr std::string_view kAutoMerge = "Sprites/UI/auto_merge";
inline constexpr std::string_view kFinger = "Sprites/UI/finger";

// The daily tasks' icons (the task table names them under "Sprites/Task/") and the task
// button's picture.
inline constexpr std::array<std::string_view, 8> kTaskIcons = {
    "Sprites/Task/task_video",      "Sprites/Task/task_buy",     "Sprites/Task/task_merge",
    "Sprites/Task/task_box",        "Sprites/Task/task_mystery", "Sprites/Task/task_daily",
    "Sprites/Task/task_mystery_up", "Sprites/Task/task_shop",
};
inline constexpr std::string_view kTaskList = "Sprites/Task/task_list";

// "Sprites/Buildings/<10000 + level>".
[[nodiscard]] inline std::string CreaturePath(int level) {
    return std::string(kBuildingPrefix) + std::to_string(kFirstBuildingId - 1 + level);
}
// The level of the creature the launch page shows.
inline constexpr int kLaunchCreatureLevel = 12;
// "Sprites/Box/<chestType>".
[[nodiscard]] inline std::string BoxPath(int chestType) {
    return std::string(kBoxPrefix) + std::to_string(chestType);
}

}  // namespace wumble::sprites
