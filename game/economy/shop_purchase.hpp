#pragma once

#include <cstdint>
#include <string_view>

#include "game/board/house_spawner.hpp"
#include "game/economy/shop_manager.hpp"

// What every way of buying a building shares: the coin purchase, the piece a watched video pays
// for, and the coins a player has. Whatever is paid for is stored in the same store transaction
// as the payment (the coins, the board, the shop record), so a kill right after neither refunds
// nor repeats it.
namespace wumble::shop {

// The current city's coins; 0 while no coin ledger lives.
[[nodiscard]] std::int64_t Coins();

// Buys `item` with coins: nothing when coins < its price or when no slot takes the piece (the
// spawner shows the no-slot tip); otherwise the piece is placed (spawn source Shop), the price
// taken, the purchase counted in the city and on the item, and everything stored. True when
// bought.
bool BuyWithCoins(ShopItem& item);

// Places the piece of `item` that a video paid for (spawn source `source`), or, when the board
// filled while the video played, keeps it on the waiting stack that places it once a slot
// frees. `countPurchase` counts it in the city (BuyBuilding). The board and the shop record are
// stored at once.
void PlaceVideoPiece(const ShopItem& item, SpawnSource source, bool countPurchase);

// The notice of a video that did not pay.
void ShowVideoNotReady();

// Runs the no-slot tip as the router offers it, else the board's own.
void ShowNoSlotTip();

// The rewarded-video placements of the shop.
inline constexpr std::string_view kQuickBuyVideo = "orchel_main_buy_p_R";
inline constexpr std::string_view kShopVideo = "orchel_unlock_R";

}  // namespace wumble::shop
