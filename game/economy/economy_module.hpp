#pragma once

#include <memory>

#include <nlohmann/json.hpp>

namespace wumble {

class GameContext;
class Shop;

// The economy folder's entry point: the shop's purchase state as the Shop service (initialised
// and rebuilt by the board's life cycle and city), and the `state` members "shop" (the
// quick-buy offer, the seconds until the free gift, whether the page is open, and what its rows
// offer for coins: `rows.first`, the level of its first row, and `rows.paid` and `rows.price`,
// the dearest row the coins pay for, 0 for none) and "offline" (the open offline offer).
// The ledgers, the quick-buy button, the shop page and the offline window are scene components
// that the main scene builds.
void InstallEconomy(GameContext& context);

// The process's ShopManager as the Shop service (what InstallEconomy provides).
[[nodiscard]] std::unique_ptr<Shop> MakeShopService();

// The members InstallEconomy adds to `state`.
void AddShopState(nlohmann::ordered_json& state);
void AddOfflineState(nlohmann::ordered_json& state);

}  // namespace wumble
