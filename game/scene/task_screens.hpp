#pragma once

#include <string_view>

#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/tasks/red_dot_item.hpp"
#include "game/ui/router_manager.hpp"

// The main scene's daily task screens: the task button with its red dot, the task page with its
// row template, and the red dots of the other home-screen buttons.
namespace wumble::scene {

inline constexpr std::string_view kTaskRowTemplate = "TaskItem";
inline constexpr std::string_view kTaskScreenId = RouterManager::ScreenIds::Task;
inline constexpr std::string_view kTaskButton = "OpenTask";

// A red dot of `type` on `button`: its child "redDot" at the top-right corner, hidden until the
// dot's first poll.
RedDotItem& AddRedDot(engine::GameObject& button, RedDotItem::RedDotType type);

// Registers the row template of the task page.
void RegisterTaskTemplates(engine::Scene& scene);
// Builds the task button (with its red dot) on the main scene's root, before the drag layer, and
// puts the shop's red dot on the shop button.
void BuildTaskButtons(engine::GameObject& root);
// Builds the task page on the main scene's root, after the board, so it is drawn over it.
void BuildTaskScreens(engine::GameObject& root);
// Registers the task page built in the main scene `home` as the router's screen kTaskScreenId;
// the registration ends with the answer.
[[nodiscard]] ScreenRegistration RegisterTaskScreen(engine::GameObject& home);

}  // namespace wumble::scene
