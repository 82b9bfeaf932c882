#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/math.hpp"

// The main scene's settings: what a scene file would hold. One place each.
namespace wumble::scene {

inline constexpr engine::Vec2 kDesignSize{720.0f, 1280.0f};

// Seconds between timed boxes.
inline constexpr float timeToSpawnNewChest = 10.0f;

// The grid level from which each slot exists, in board order (5 columns, top row first). Every
// grid level g (the player's grid level + 1) shows exactly as many rows as the board layout table
// keeps visible: 3 rows for g < 8, 4 rows for 8 ≤ g < 16, all 5 from 16 on. Levels 2 to 20 add a
// slot each where that row count allows; 7, 13, 14 and 15 add none (their rows are full).
inline constexpr std::array<std::int32_t, 25> kSlotLevelToUnlock = {
    1,  1,  1,  1,  1,   //
    1,  1,  1,  1,  1,   //
    2,  3,  4,  5,  6,   //
    8,  9,  10, 11, 12,  //
    16, 17, 18, 19, 20,  //
};
inline constexpr std::int32_t kBoardColumns = 5;
inline constexpr engine::Vec2 kCellSize{88.0f, 88.0f};
inline constexpr engine::Vec2 kCellSpacing{0.0f, 0.0f};
// The grid's placement: its top edge's centre, from the canvas centre. The board scales about
// this point, so it is centred on the screen at every grid level.
inline constexpr engine::Vec2 kGridPosition{0.0f, -235.0f};
// The piece's picture inside its cell.
inline constexpr engine::Vec2 kPieceSize{82.0f, 82.0f};

// Where the boosts' controls sit: the double-income control in the top bar (from its top-right
// corner), the boost icons under the top bar (from the screen's top centre), the auto-merge
// button (from the bottom-right corner) and the TV (from the top-left corner).
inline constexpr engine::Vec2 kDoubleIncomeControl{-120.0f, 110.0f};
inline constexpr engine::Vec2 kBetterBoxIcon{-95.0f, 215.0f};
inline constexpr engine::Vec2 kFasterBoxIcon{95.0f, 215.0f};
inline constexpr engine::Vec2 kAutoMergeButton{-90.0f, -260.0f};
inline constexpr engine::Vec2 kTvPosition{70.0f, 236.0f};
// The quick-buy button, left of the box button (from the screen's bottom centre), and the button
// that opens the shop page, below the settings (from the top-right corner).
inline constexpr engine::Vec2 kQuickBuyButton{-215.0f, -170.0f};
inline constexpr engine::Vec2 kShopButton{-62.0f, 340.0f};
// The button that opens the daily task page, below the auto-merge button (from the bottom-right
// corner).
inline constexpr engine::Vec2 kTaskButtonPosition{-90.0f, -110.0f};
// The achievement button, left of the task button (from the bottom-right corner), and the quest
// tip area, above the trash (from the bottom-left corner).
inline constexpr engine::Vec2 kAchievementButton{-215.0f, -110.0f};
inline constexpr engine::Vec2 kQuestTipArea{62.0f, -420.0f};

// The launch page: drawn over the board and its dialogs (and below the testers' panels, the
// interstitial and the toasts); its progress bar's width at 100 % and where the bar and the
// consent sit (from the screen's bottom centre).
inline constexpr int kLaunchPageSortingOrder = 800;
inline constexpr float kLaunchBarLength = 520.0f;
inline constexpr engine::Vec2 kLaunchBarPosition{0.0f, -220.0f};
inline constexpr engine::Vec2 kPlayButtonPosition{0.0f, -320.0f};
inline constexpr engine::Vec2 kConsentPosition{0.0f, -135.0f};

// Object names the console and the tests look for.
inline constexpr std::string_view kRootName = "MainScene";
inline constexpr std::string_view kHouseTemplate = "MergeHouse";
inline constexpr std::string_view kMainTemplate = "MainScene";
inline constexpr std::string_view kSlotPrefix = "ItemSlot_";
inline constexpr std::string_view kBoxButton = "BoxButton";
inline constexpr std::string_view kTrash = "Trash";
inline constexpr std::string_view kGrid = "Grid";
inline constexpr std::string_view kDragLayer = "DragLayer";
inline constexpr std::string_view kLaunchTemplate = "LaunchPage";

}  // namespace wumble::scene
