#pragma once

#include <memory>

#include <nlohmann/json.hpp>

namespace wumble {

class GameContext;
class Shop;

// The economy folder's entry point: the shop's purchase state as the Shop service (initialised
// and rebuilt by the board's life cycle and city), and the `state` members "shop" (the
// quick-buy offer and the seconds until the free gift) and "offline" (the open offline offer).
// The ledgers, the quick-buy button, the shop page and the offline window are scene components
// that the main scene builds.
void InstallEconomy(GameContext& context);

// The process's ShopManager as the Shop service (what InstallEconomy provides).
[[nodiscard]] std::unique_ptr<Shop> MakeShopService();

// The members InstallEconomy adds to `state`.
void AddShopState(nlohmann::ordered_json& state);
void AddOfflineState(nlohmann::ordered_json& state);

}  // namespace wumble
