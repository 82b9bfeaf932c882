#pragma once

#include <cstdint>
#include <string>

#include "engine/render/bitmap.hpp"
#include "game/data/static_data.hpp"
#include "game/data/static_data_manager.hpp"

namespace wumble {

// Last level of the exponential part of the price and production curves.
inline constexpr std::int32_t LEVEL_THRESHOLD = 30;

// Coin price of a building of `level`: e^((L−1)×1.03) × 600 up to level 30, then
// (600×L − 18000) × 26284476334080. Single precision, truncated toward zero, saturated to int64
// (NaN and negative give 0).
[[nodiscard]] std::int64_t GetBasePriceOfLevel(std::int32_t level);
[[nodiscard]] std::int64_t GetBasePrice(const BuildingSData& building);

// Coins of one production (every 2.5 seconds): 2.001^(L−1) × 5 up to level 30, then
// √(L−30) × 5 × 1089964032. Single precision, truncated toward zero, saturated to int64.
[[nodiscard]] std::int64_t GetProductionOfLevel(std::int32_t level);
[[nodiscard]] std::int64_t GetProduction(const BuildingSData& building);

// Sprite resource paths of records and city screens.
[[nodiscard]] std::string GetIconSpritePath(const BuildingSData& building);
[[nodiscard]] std::string GetColdIconSpritePath(const BuildingSData& building);
[[nodiscard]] std::string GetIconSpritePath(const TaskSData& task);
[[nodiscard]] std::string GetBackgroundSpritePath(std::string_view cityName);
[[nodiscard]] std::string GetWelcomeSpritePath(std::string_view cityName);

// The sprites at those paths, or nullptr when none is registered.
[[nodiscard]] const engine::Sprite* GetIconSprite(const BuildingSData& building);
[[nodiscard]] const engine::Sprite* GetColdIconSprite(const BuildingSData& building);
[[nodiscard]] const engine::Sprite* GetIconSprite(const TaskSData& task);
[[nodiscard]] const engine::Sprite* GetBackgroundSprite(std::string_view cityName);
[[nodiscard]] const engine::Sprite* GetWelcomeSprite(std::string_view cityName);

// The title in the current language (the title itself when untranslated or no language table).
[[nodiscard]] std::string translatedTitle(const BuildingSData& building,
                                          const StaticDataManager& registry);
[[nodiscard]] std::string translatedTitle(const TaskSData& task, const StaticDataManager& registry);
[[nodiscard]] std::string translatedTitle(const AchievementSData& achievement,
                                          const StaticDataManager& registry);

// The translated title used as a format text with `target` as {0}.
[[nodiscard]] std::string GetTitle(const AchievementSData& achievement,
                                   const StaticDataManager& registry);
[[nodiscard]] std::string GetTitle(const TaskSData& task, const StaticDataManager& registry);
// The translated title with effect × 100 (single precision, its plain decimal text) as {0}.
[[nodiscard]] std::string GetTitle(const BuffSData& buff, const StaticDataManager& registry);

// The same against the game's registry.
[[nodiscard]] std::string translatedTitle(const BuildingSData& building);
[[nodiscard]] std::string GetTitle(const AchievementSData& achievement);
[[nodiscard]] std::string GetTitle(const TaskSData& task);
[[nodiscard]] std::string GetTitle(const BuffSData& buff);

[[nodiscard]] inline std::int32_t GetRewardType(const AchievementSData& achievement) {
    return achievement.rewardType;
}

}  // namespace wumble
