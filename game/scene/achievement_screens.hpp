#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/ui/router_manager.hpp"

// The main scene's achievement and quest screens: the home screen's achievement button with its
// red dot, the achievement page and its card template, the quest panel and the quest tip area.
namespace wumble::scene {

inline constexpr std::string_view kAchievementItemTemplate = "AchievementItem";

// Registers the achievement page and the quest panel built in the main scene `home` as the
// router's screens "AchievementUI" (opened by RouterManager::OpenAchi) and "QuestUI" (opened by
// the task page in the new task mode); the registrations end with the answer.
[[nodiscard]] std::vector<ScreenRegistration> RegisterAchievementScreens(engine::GameObject& home);

// Registers the card template of the achievement page.
void RegisterAchievementTemplates(engine::Scene& scene);
// Builds the achievement button and the quest tip area on the main scene's root (before the drag
// layer, so a lifted piece is drawn over them).
void BuildAchievementButtons(engine::GameObject& root);
// Builds the achievement page and the quest panel on the main scene's root (after the board, so
// they are drawn over it).
void BuildAchievementScreens(engine::GameObject& root);

}  // namespace wumble::scene
