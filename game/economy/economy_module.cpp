#include "game/economy/economy_module.hpp"

#include <algorithm>
#include <memory>

#include "engine/console/command_registry.hpp"
#include "engine/core/clock.hpp"
#include "engine/scene/game_object.hpp"
#include "game/board/city_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/mono_shop_manager.hpp"
#include "game/economy/offline_earning.hpp"
#include "game/economy/quik_shop.hpp"
#include "game/economy/shop_manager.hpp"
#include "game/economy/shop_purchase.hpp"
#include "game/services/game_context.hpp"
#include "game/services/shop.hpp"

namespace wumble {

namespace {

// The process's ShopManager as the Shop service.
class ShopService final : public Shop {
  public:
    void Init() override { ShopManager::Instance().Init(); }
    void Rebuild() override { ShopManager::Instance().Rebuild(); }
    bool shouldDisplayRedDot() override { return ShopManager::Instance().shouldDisplayRedDot(); }
};

// What the shop page's rows offer for coins, without building the page: its rows start at the
// spawn level, and a row sells for coins at level 1, below discoverRebuild − 3, and at
// discoverRebuild − 3 once a video unlocked it (MonoShopItem::SetView; a row the page turns into
// a video offer when it opens is not told apart). `paid` is the dearest of them the coins pay
// for (level 0 and price 0: none).
nlohmann::ordered_json ShopRowsState() {
    const City& city = BoardCity().currentCity();
    const std::int32_t first = city.spawnLevel;
    const std::int32_t r = city.discoverRebuild;
    const std::int64_t coins = shop::Coins();
    std::int32_t paidLevel = 0;
    std::int64_t paidPrice = 0;
    const std::vector<ShopItem>& items = ShopManager::Instance().CurrentItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const std::int32_t level = it->level();
        if (level < first) {
            continue;
        }
        const bool forCoins = level == 1 || level < r - 3 || (level == r - 3 && it->adUnlock);
        if (forCoins && it->getPrice() <= coins) {
            paidLevel = level;
            paidPrice = it->getPrice();
            break;
        }
    }
    return {{"first", first}, {"paid", paidLevel}, {"price", paidPrice}};
}

}  // namespace

std::unique_ptr<Shop> MakeShopService() {
    return std::make_unique<ShopService>();
}

void AddShopState(nlohmann::ordered_json& state) {
    nlohmann::ordered_json quickBuy = {{"kind", "none"}, {"level", 0}, {"price", 0}};
    if (const QuikShop* quick = QuikShop::instance) {
        const ShopItem* item = quick->currentShopItem();
        quickBuy["kind"] = quick->OfferKind();
        quickBuy["level"] = quick->IsInit ? quick->currentLevel : 0;
        quickBuy["price"] = quick->IsInit && item != nullptr ? item->getPrice() : 0;
    }
    const std::int64_t left =
        ShopManager::Instance().ShopNextGiftTime() - engine::Clock::Instance().NowUtcMilliseconds();
    const MonoShopManager* page = MonoShopManager::instance;
    state["shop"] = {{"quickBuy", std::move(quickBuy)},
                     {"nextGiftIn", std::max<std::int64_t>((left + 999) / 1000, 0)},
                     {"page", page != nullptr && page->isShowing()},
                     {"rows", ShopRowsState()}};
}

void AddOfflineState(nlohmann::ordered_json& state) {
    const OfflineEarning* offline = OfflineEarning::instance;
    if (offline == nullptr || !offline->isWindowShown()) {
        state["offline"] = nullptr;
        return;
    }
    const engine::Text* label = offline->offlineIncomeText.get();
    state["offline"] = {{"amount", offline->coinsToAdd},
                        {"label", label != nullptr ? label->text() : std::string()}};
}

void InstallEconomy(GameContext& context) {
    context.Provide<Shop>(MakeShopService());
    context.commands().AddStateProvider(AddShopState, {"shop"});
    context.commands().AddStateProvider(AddOfflineState, {"offline"});
}

}  // namespace wumble
