/*
 * Sells a shop piece for coins or places one a video has paid for, then writes the shop record and
 * the city. Both routes open a PrefTransaction as a local before they touch the board, and it
 * stays open until the function returns, after both saves. The remaining functions read the coin
 * balance and show the notices.
 */
#include "game/economy/shop_purchase.hpp"

#include "engine/prefs/pref_store.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/level_progress.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/services/notices.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"

namespace wumble::shop {

std::int64_t Coins() {
    return CurrencyManager::instance != nullptr ? CurrencyManager::instance->coins : 0;
}

bool BuyWithCoins(ShopItem& item) {
    // Read once, before buyTimes grows, so the amount checked against the balance is the amount
    // taken.
    const std::int64_t price = item.getPrice();
    HouseSpawner* spawner = HouseSpawner::instance;
    CurrencyManager* ledger = CurrencyManager::instance;
    if (spawner == nullptr || ledger == nullptr || ledger->coins < price) {
        return false;
    }
    engine::PrefTransaction purchase;
    // The spawn comes before the payment: if it fails, no coins have been taken and nothing is
    // counted.
    if (!spawner->SpawnNewHouseDirect(item.id, ChestType::normal, StatisticSource::DEFAULT,
                                      SpawnSource::Shop)) {
        return false;
    }
    ledger->SubCoins(price);
    CityManager& city = BoardCity();
    city.BuyBuilding();
    item.buyTimes += 1;
    ShopManager::Instance().SaveToJson();
    city.Save(true);
    return true;
}

void PlaceVideoPiece(const ShopItem& item, SpawnSource source, bool countPurchase) {
    engine::PrefTransaction paid;
    HouseSpawner* spawner = HouseSpawner::instance;
    if (spawner != nullptr && spawner->HasFreeSlot()) {
        spawner->SpawnNewHouseDirect(item.id, ChestType::normal, StatisticSource::DEFAULT, source);
    } else {
        // The video is already paid for, so a missing spawner or a full board must not lose the
        // piece.
        BuildingStackManager::Instance().Push(item.id);
    }
    CityManager& city = BoardCity();
    if (countPurchase) {
        city.BuyBuilding();
    }
    ShopManager::Instance().SaveToJson();
    city.Save(true);
}

void ShowVideoNotReady() {
    Service<Notices>::Get().ShowNotice("Umm...",
                                       "Sorry, the video is not ready, please try again later.");
}

void ShowNoSlotTip() {
    if (!Service<Screens>::Get().Open(ScreenId::NoSlotTip, {})) {
        LevelProgress::ShowNoSlotTip();
    }
}

}  // namespace wumble::shop
