/*
 * Runs one offer at a time as a small state machine driven by game time and by the coin balance.
 * Update moves the offer between coins and video, while the event handlers restart it or override
 * it with the unlock offer. The level choosers derive a level from the city's spawn level and
 * discoverRebuild, and each offer stores that level, which is looked up in ShopManager again
 * whenever the item is needed. State changes end in Refresh, which compares the offer with what
 * the widgets last showed and writes only on a difference. OnBuyClick acts on the state of the
 * moment, and the video callbacks finish the deal later.
 */
#include "game/economy/quik_shop.hpp"

#include <algorithm>
#include <string>

#include "engine/core/time.hpp"
#include "engine/scene/game_object.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/core/event_define.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/economy/shop_purchase.hpp"
#include "game/services/ads.hpp"
#include "game/services/experiments.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

// A level clamped into the current city's list; 0 for an empty list.
std::int32_t ClampLevel(std::int32_t level) {
    // ItemOfLevel does the clamping, so the result is the level of the item really found, or 0
    // when that item has no building record.
    const ShopItem* item = ShopManager::Instance().ItemOfLevel(level);
    return item != nullptr ? item->level() : 0;
}

// The level is clamped here too, so a level past the end prices as the last item. An empty list
// gives 0.
std::int64_t PriceOfLevel(std::int32_t level) {
    const ShopItem* item = ShopManager::Instance().ItemOfLevel(level);
    return item != nullptr ? item->getPrice() : 0;
}

}  // namespace

void QuikShop::Awake() {
    instance = this;
    auto& bus = EventManager::Instance();
    connections_.push_back(bus.Connect(EventDefine::LaunchPageFinish,
                                       EventHandler::Bind<&QuikShop::OnLaunchPageFinish>(*this)));
    connections_.push_back(bus.Connect(EventDefine::MergeRebuildDiscover,
                                       EventHandler::Bind<&QuikShop::OnRebuildDiscover>(*this)));
    connections_.push_back(bus.Connect(EventDefine::SpawnLevelChange,
                                       EventHandler::Bind<&QuikShop::OnSpawnLevelChange>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::ShopItemBuy, EventHandler::Bind<&QuikShop::OnShopItemBuy>(*this)));
}

// Dropping the connections ends the subscriptions bound to this object. The instance pointer is
// cleared only if it is still this object, so a successor that already ran Awake stays registered.
void QuikShop::OnDestroy() {
    connections_.clear();
    if (instance == this) {
        instance = nullptr;
    }
}

double QuikShop::Now() {
    return engine::Time::Instance().time();
}

// Level 0 means no offer. Without the test ItemOfLevel would clamp 0 up to 1 and return the first
// item.
ShopItem* QuikShop::currentShopItem() const {
    return currentLevel > 0 ? ShopManager::Instance().ItemOfLevel(currentLevel) : nullptr;
}

// With spawn level 3 and discoverRebuild 12 this gives max(3, 8) = 8. Early on, with
// discoverRebuild 5, the spawn level 3 wins over 1.
std::int32_t QuikShop::DefaultLevel() {
    const City& city = BoardCity().currentCity();
    return ClampLevel(std::max(city.spawnLevel, city.discoverRebuild - 4));
}

std::int32_t QuikShop::AdUnlockLevel() {
    const City& city = BoardCity().currentCity();
    return ClampLevel(std::max(city.spawnLevel, city.discoverRebuild - 3));
}

// Doubling the price for each level down compares the cost of equal merge value, as two pieces
// make one of the next level. With spawn level 3 and discoverRebuild 12 the range is 8 down to 3.
// If level 8 costs 100 and level 7 costs 45, level 7 counts as 90 and wins; level 6 at 25 counts
// as 100 and does not. When the spawn level is at or above discoverRebuild - 4, top equals low and
// the loop does not run.
std::int32_t QuikShop::BestValueLevel() {
    const City& city = BoardCity().currentCity();
    const std::int32_t top = std::max(city.spawnLevel, city.discoverRebuild - 4);
    const std::int32_t low = std::max(city.spawnLevel, city.discoverRebuild - 9);
    std::int32_t best = top;
    double cost = static_cast<double>(PriceOfLevel(top));
    for (std::int32_t k = 1; top - k >= low; ++k) {
        // 2^k × price in double: exact for every price and k ≤ 5.
        const double c = static_cast<double>(PriceOfLevel(top - k)) * static_cast<double>(1 << k);
        if (c < cost) {
            best = top - k;
            cost = c;
        }
    }
    return ClampLevel(best);
}

// preferStatic matters for type 2 only. Update passes true when its timer brings in a video offer,
// so that offer uses the default level while the other choices use the best value.
std::int32_t QuikShop::GetShopItem(bool preferStatic) {
    switch (Service<Experiments>::Get().GetQuickBuyType()) {
        case 1:
            return BestValueLevel();
        case 2:
            return preferStatic ? DefaultLevel() : BestValueLevel();
        default:
            return DefaultLevel();
    }
}

std::string_view QuikShop::OfferKind() const {
    if (!IsInit) {
        return "none";
    }
    switch (currentShopState) {
        case ShopState::normal:
            return "coin";
        case ShopState::free:
            return "free";
        case ShopState::unlock:
            return "unlock";
    }
    return "none";
}

// Measured against the default item, not the one on offer, so the answer does not flip merely
// because the best-value level moves.
bool QuikShop::IsShort() const {
    return shop::Coins() < PriceOfLevel(DefaultLevel());
}

// Chooses the offer afresh from the current balance, whatever state was running. The video branch
// sets no deadline: while IsShort holds, Update ignores the timer, and leaving that condition
// starts a new one.
void QuikShop::Reset() {
    currentLevel = GetShopItem(false);
    const ShopItem* item = currentShopItem();
    if (item != nullptr && shop::Coins() >= item->getPrice()) {
        currentShopState = ShopState::normal;
        nextShopState = ShopState::free;
        nextChangeTime = Now() + kNormalSeconds;
    } else {
        currentShopState = ShopState::free;
    }
    Refresh();
}

// Leaves the timer and nextShopState alone; a caller that needs a new deadline sets it itself.
void QuikShop::ChangeState(ShopState state, std::int32_t level) {
    currentShopState = state;
    currentLevel = level;
    Refresh();
}

void QuikShop::Update() {
    if (!IsInit) {
        return;
    }
    const double now = Now();
    // An unlock offer runs to its deadline regardless of coins. Returning here also leaves
    // isCoinNotEnough as it was, so a change of balance during the offer is noticed on a later
    // frame.
    if (currentShopState == ShopState::unlock) {
        if (now >= nextChangeTime) {
            Reset();
        }
        return;
    }
    const bool shortNow = IsShort();
    const bool shortBefore = isCoinNotEnough;
    isCoinNotEnough = shortNow;
    // Only the crossing into shortage switches the offer. Acting on shortage itself would choose
    // the level again on each frame.
    if (shortNow && !shortBefore) {
        ChangeState(ShopState::free, GetShopItem(false));
    } else if (!shortNow && shortBefore) {
        // Coins suffice again, so the level already on offer stays and only its payment changes,
        // with a full coin period ahead.
        currentShopState = ShopState::normal;
        nextShopState = ShopState::free;
        nextChangeTime = now + kNormalSeconds;
        Refresh();
    } else if (!shortNow && now > nextChangeTime) {
        // The state is copied because nextShopState is overwritten below. If a coin offer ends at
        // 100, the video offer lasts until 120, and the coin offer after it until 160.
        const ShopState state = nextShopState;
        ChangeState(state, GetShopItem(state == ShopState::free));
        nextChangeTime = now + (state == ShopState::normal ? kNormalSeconds : kVideoSeconds);
        nextShopState = state == ShopState::normal ? ShopState::free : ShopState::normal;
    } else {
        // Unchanged offer: a purchase on the shop page may still have raised the price shown.
        Refresh();
    }
}

void QuikShop::Refresh() {
    const ShopItem* item = currentShopItem();
    const std::int64_t price = item != nullptr ? item->getPrice() : 0;
    if (price == shownPrice_ && currentShopState == shownState_ && currentLevel == shownLevel_) {
        return;
    }
    // Must be taken before shownLevel_ is overwritten, or the level text and building picture
    // would never be redrawn.
    const bool levelChanged = currentLevel != shownLevel_;
    shownPrice_ = price;
    shownState_ = currentShopState;
    shownLevel_ = currentLevel;
    const bool coin = currentShopState == ShopState::normal;
    if (engine::GameObject* icon = coinIcon.get()) {
        icon->SetActive(coin);
    }
    if (engine::GameObject* icon = adIcon.get()) {
        icon->SetActive(!coin);
    }
    if (engine::Text* text = priceText.get()) {
        text->text(coin ? CurrencyManager::GetSuffix(price)
                        : LanguageText(currentShopState == ShopState::free ? "Free" : "Unlock"));
    }
    // The picture needs a record and sprite lookup, so it is skipped when only the price or state
    // changed.
    if (!levelChanged || item == nullptr) {
        return;
    }
    if (engine::Text* text = levelText.get()) {
        text->text(std::to_string(currentLevel));
    }
    if (engine::Image* image = buildingIcon.get()) {
        if (const BuildingSData* record = item->staticData()) {
            if (const engine::Sprite* sprite = GetIconSprite(*record)) {
                image->sprite(*sprite);
            }
        }
    }
}

void QuikShop::OnBuyClick() {
    ShopItem* item = currentShopItem();
    if (!IsInit || item == nullptr) {
        return;
    }
    const std::int64_t price = item->getPrice();
    std::string status;
    // This status is for analytics only. For a coin offer it tells whether the balance covered the
    // price at the click.
    switch (currentShopState) {
        case ShopState::free:
            status = "ADbuy";
            break;
        case ShopState::unlock:
            status = "unlocked";
            break;
        case ShopState::normal:
            status = shop::Coins() >= price ? "ON" : "OFF";
            break;
    }
    RecordAnalyticsEvent("Velmora_Homepage_Easillybuy_Click",
                         {{"level", std::to_string(currentLevel)}, {"status", status}});
    // The video can end after this component is gone. The callbacks capture this but touch it only
    // while the token is alive, so the piece is still placed and just the Reset is skipped. The
    // level is captured by value because the offer may change meanwhile and a rebuild would leave
    // an item pointer dangling.
    const std::weak_ptr<const void> alive = Lifetime();
    const std::int32_t level = currentLevel;
    switch (currentShopState) {
        case ShopState::free: {
            // Checked before the video is requested, so nobody watches one with no room for the
            // piece.
            if (HouseSpawner::instance == nullptr || !HouseSpawner::instance->HasFreeSlot()) {
                shop::ShowNoSlotTip();
                return;
            }
            Service<Ads>::Get().ShowRewardedAD(
                shop::kQuickBuyVideo,
                [this, alive, level] {
                    if (const ShopItem* paid = ShopManager::Instance().ItemOfLevel(level)) {
                        shop::PlaceVideoPiece(*paid, SpawnSource::Shop, true);
                    }
                    if (!alive.expired()) {
                        Reset();
                    }
                },
                [] { shop::ShowVideoNotReady(); });
            return;
        }
        case ShopState::unlock:
            Service<Ads>::Get().ShowRewardedAD(
                shop::kQuickBuyVideo,
                [this, alive, level] {
                    if (ShopItem* paid = ShopManager::Instance().ItemOfLevel(level)) {
                        // Set on the manager's own item, not a copy, so the next SaveToJson
                        // includes it.
                        paid->adUnlock = true;
                        shop::PlaceVideoPiece(*paid, SpawnSource::Shop, false);
                    }
                    if (!alive.expired()) {
                        Reset();
                    }
                },
                [] { shop::ShowVideoNotReady(); });
            return;
        case ShopState::normal:
            // A higher purchase count can move the best-value level, so the level is chosen again.
            // State and deadline stay, and a failed purchase leaves the offer unchanged.
            if (shop::BuyWithCoins(*item)) {
                currentLevel = GetShopItem(false);
                Refresh();
            }
            return;
    }
}

// Before this event Update and OnBuyClick return at once. The deadline is set again after Reset
// because Reset sets one for a coin offer only.
void QuikShop::OnLaunchPageFinish(void* /*sender*/, const EventArgs* /*args*/) {
    IsInit = true;
    Reset();
    nextChangeTime = Now() + kNormalSeconds;
}

// Replaces the running offer at once, also when coins are short. Levels up to 4 are ignored. If
// the event comes before the launch page has finished, the Reset there discards this offer.
void QuikShop::OnRebuildDiscover(void* /*sender*/, const MergeDiscoverArgs* args) {
    if (args == nullptr || args->building == nullptr || args->building->level <= 4) {
        return;
    }
    currentShopState = ShopState::unlock;
    currentLevel = AdUnlockLevel();
    nextChangeTime = Now() + kVideoSeconds;
    nextShopState = ShopState::normal;
    Refresh();
}

// The spawn level is the lower bound in the level choosers, so the old choice may be too low. This
// also ends an unlock offer early.
void QuikShop::OnSpawnLevelChange(void* /*sender*/, const EventArgs* /*args*/) {
    Reset();
}

// Brings the new price to the button without waiting for the next Update.
void QuikShop::OnShopItemBuy(void* /*sender*/, const EventArgs* /*args*/) {
    Refresh();
}

}  // namespace wumble
