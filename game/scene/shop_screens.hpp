#pragma once

#include <string_view>

#include "game/ui/router_manager.hpp"

#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"

// The main scene's shop and offline screens: the quick-buy button and the button that opens the
// shop page beside the box button, the shop page with its gift box and its row template, and the
// offline earnings window.
namespace wumble::scene {

inline constexpr std::string_view kShopRowTemplate = "MonoShopItem";
inline constexpr std::string_view kShopScreenId = "MonoShopManager";
inline constexpr std::string_view kShopButtonName = "OpenShop";

// Registers the shop page built in the main scene `home` as the router's screen
// kShopScreenId; the registration ends with the answer.
[[nodiscard]] ScreenRegistration RegisterShopScreen(engine::GameObject& home);

// Registers the row template of the shop page.
void RegisterShopTemplates(engine::Scene& scene);
// Builds the quick-buy button and the button that opens the shop page on the main scene's root
// (before the drag layer, so a lifted piece is drawn over them).
void BuildShopButtons(engine::GameObject& root);
// Builds the shop page and the offline window on the main scene's root (after the board, so they
// are drawn over it).
void BuildShopScreens(engine::GameObject& root);

}  // namespace wumble::scene
