#include "game/economy/economy_module.hpp"

#include <algorithm>
#include <memory>

#include "engine/console/command_registry.hpp"
#include "engine/core/clock.hpp"
#include "engine/scene/game_object.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/mono_shop_manager.hpp"
#include "game/economy/offline_earning.hpp"
#include "game/economy/quik_shop.hpp"
#include "game/economy/shop_manager.hpp"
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
                     {"page", page != nullptr && page->isShowing()}};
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
