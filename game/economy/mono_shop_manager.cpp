/*
 * Draws and drives the building shop, a page whose rows each sell one building level for coins,
 * for a video or after an unlock video. Opening the page settles the gift box first, then matches
 * the row objects to the shop's items, picks the video rows at random and draws each row. A
 * purchase goes from a row's click handler into the shop functions, and a coin purchase is then
 * announced with ShopItemBuy so that visible rows compare their prices with the remaining coins.
 * Rows keep a level, not an item pointer, and look the item up when needed. Init must precede
 * SetVideoBuy, and both must precede SetView.
 */
#include "game/economy/mono_shop_manager.hpp"

#include <algorithm>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/layout.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/core/event_define.hpp"
#include "game/core/time_utils.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/shop_purchase.hpp"
#include "game/services/ads.hpp"
#include "game/services/experiments.hpp"
#include "game/services/notices.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"

namespace wumble {

namespace {

// Takes the place of the title on rows that are locked or still wait for their unlock video.
constexpr std::string_view kUnknownName = "????";
// UserDimen and UserGroup answers that give the page a second ad row.
constexpr std::int32_t kDiscoverDimen = 1;
constexpr std::int32_t kAdDimen = 2;

void SetShown(const engine::WeakObject& object, bool shown) {
    if (engine::GameObject* o = object.get()) {
        o->SetActive(shown);
    }
}

void SetText(const engine::WeakRef<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) {
        t->text(value);
    }
}

// UTC milliseconds, the same unit in which the gift's ready time is stored, so the two can be
// compared directly.
std::int64_t NowMs() {
    return engine::Clock::Instance().NowUtcMilliseconds();
}

}  // namespace

// MonoShopItem

void MonoShopItem::Start() {
    shopItemBuy_ = EventManager::Instance().Connect(
        EventDefine::ShopItemBuy, EventHandler::Bind<&MonoShopItem::OnShopItemBuy>(*this));
}

void MonoShopItem::OnDestroy() {
    // The handler is bound to this object, so the connection must end with it.
    shopItemBuy_.Disconnect();
}

ShopItem* MonoShopItem::item() const {
    // Level 0 is the state before Init and has no item. Callers must handle null, which also
    // stands for a level the shop does not find.
    return level_ > 0 ? ShopManager::Instance().ItemOfLevel(level_) : nullptr;
}

void MonoShopItem::Init(std::int32_t level) {
    level_ = level;
    videoBuy_ = false;
    // The button is searched for only while none is held, so a kept row reuses the one found when
    // it was built.
    if (coinGet_.get() == nullptr) {
        if (engine::GameObject* group = coinBuy.get()) {
            coinGet_.Reset(group->GetComponentInChildren<engine::Button>());
        }
    }
}

void MonoShopItem::SetVideoBuy() {
    videoBuy_ = true;
}

void MonoShopItem::SetView() {
    const ShopItem* shown = item();
    const BuildingSData* record = shown != nullptr ? shown->staticData() : nullptr;
    if (record == nullptr) {
        return;
    }
    const std::int32_t r = BoardCity().currentCity().discoverRebuild;
    const std::int32_t l = record->level;
    Way way = Way::Lock;
    // With discoverRebuild at 8, levels 1 to 4 are for sale, level 5 sits on the border and levels
    // from 6 up stay locked. Level 1 is tested here, ahead of the border case, so that it is for
    // sale even when discoverRebuild is 4 or lower.
    if (l < r - 3 || l == 1) {
        way = videoBuy_ ? Way::Video : Way::Coin;
    } else if (l == r - 3) {
        // The border level ignores the video mark: it offers the unlock video until that has been
        // watched, and costs coins from then on.
        way = shown->adUnlock ? Way::Coin : Way::Unlock;
    }
    const Lang language = WumbleStaticDataManager::Instance().CurrentLanguage();
    // The way is part of the comparison because it can change while the record stays the same, for
    // instance when the city's discovery grows or the row gains or loses its video mark.
    if (record != drawnRecord_ || way != drawnWay_ || language != drawnLanguage_) {
        drawnRecord_ = record;
        drawnWay_ = way;
        drawnLanguage_ = language;
        // The title shows exactly where coins or a video buy the building.
        const bool titled = way == Way::Coin || way == Way::Video;
        SetText(levelText, std::to_string(l));
        SetShown(lockImage, way == Way::Lock);
        SetShown(coinBuy, way == Way::Coin);
        SetShown(videoBuy, way == Way::Video);
        SetShown(unlockBuy, way == Way::Unlock);
        SetText(nameText, titled ? translatedTitle(*record) : std::string(kUnknownName));
        if (BuildingObject* picture = buildingObject.get()) {
            picture->SetBuildingData(*record, titled);
        }
    }
    // Price and coins are not covered by the comparison above, so they are checked on each draw,
    // even when nothing else is written.
    UpdateBuyBtnState();
}

void MonoShopItem::UpdateBuyBtnState() {
    const ShopItem* shown = item();
    if (shown == nullptr) {
        return;
    }
    const std::int64_t price = shown->getPrice();
    const int clickable = shop::Coins() >= price ? 1 : 0;
    if (price != shownPrice_) {
        shownPrice_ = price;
        SetText(priceText, CurrencyManager::GetSuffix(price));
    }
    // The stored value starts at -1, which equals neither 0 nor 1, so the first pass sets the
    // button whatever its state in the template.
    if (clickable != shownClickable_) {
        shownClickable_ = clickable;
        if (engine::Button* button = coinGet_.get()) {
            button->interactable(clickable == 1);
        }
    }
}

void MonoShopItem::Update() {
    // Polling catches coin changes that come without a ShopItemBuy event. The remembered price and
    // clickable state keep a frame without changes from writing to the UI.
    UpdateBuyBtnState();
}

void MonoShopItem::OnShopItemBuy(void* /*sender*/, const EventArgs* /*args*/) {
    // A hidden row is drawn again when its page opens.
    if (gameObject().activeInHierarchy()) {
        UpdateBuyBtnState();
    }
}

void MonoShopItem::OnCoinGetClick() {
    ShopItem* bought = item();
    if (bought == nullptr) {
        return;
    }
    // The tutorial's first purchase ends on the board: the page closes behind it.
    const bool closeForTutorial = level_ == 1 && Service<Tutorial>::Get().isInTutorial();
    // The level's buyTimes is read after the purchase, and the redraw and the event follow only
    // when the purchase went through.
    if (shop::BuyWithCoins(*bought)) {
        RecordAnalyticsEvent(
            "Velmora_Shoppage_Buy_Click",
            {{"level", std::to_string(level_)}, {"times", std::to_string(bought->buyTimes)}});
        SetView();
        EventManager::Instance().DispatchEvent(EventDefine::ShopItemBuy, this, nullptr);
    }
    UpdateBuyBtnState();
    // The tutorial is asked again because the purchase may have ended it. The page closes only if
    // the tutorial was running before the purchase and still is.
    if (closeForTutorial && Service<Tutorial>::Get().isInTutorial() &&
        MonoShopManager::instance != nullptr) {
        MonoShopManager::instance->Hide();
    }
}

void MonoShopItem::OnVideoGetClick() {
    RecordAnalyticsEvent("Velmora_Shoppage_FreeAd_Click", {{"level", std::to_string(level_)}});
    // The free slot is checked before the ad starts, so that nobody watches a video for a building
    // that has no place to go.
    if (HouseSpawner::instance == nullptr || !HouseSpawner::instance->HasFreeSlot()) {
        RecordAnalytics("Velmora_Nolandpop_Show");
        shop::ShowNoSlotTip();
        return;
    }
    // The callback captures the level alone, neither the row nor the item, because it may run
    // after the row is gone. It looks the item up again and places nothing if the level is no
    // longer found.
    const std::int32_t level = level_;
    Service<Ads>::Get().ShowRewardedAD(
        shop::kShopVideo,
        [level] {
            if (const ShopItem* paid = ShopManager::Instance().ItemOfLevel(level)) {
                shop::PlaceVideoPiece(*paid, SpawnSource::Time, true);
            }
        },
        [] { shop::ShowVideoNotReady(); });
}

void MonoShopItem::OnVideoUnlockBuy() {
    RecordAnalyticsEvent("Velmora_Shoppage_MaxfreeAd_Click", {{"level", std::to_string(level_)}});
    const std::int32_t level = level_;
    // The reward must be granted even if the row is destroyed while the video plays, so the item
    // is looked up by level and does not depend on the row. Only the redraw touches this object,
    // which is why the lifetime is tested just before it.
    const std::weak_ptr<const void> alive = Lifetime();
    Service<Ads>::Get().ShowRewardedAD(
        shop::kShopVideo,
        [this, alive, level] {
            if (ShopItem* paid = ShopManager::Instance().ItemOfLevel(level)) {
                paid->adUnlock = true;
                shop::PlaceVideoPiece(*paid, SpawnSource::Shop, false);
            }
            if (!alive.expired()) {
                // With adUnlock now set, a level at discoverRebuild - 3 changes from the unlock
                // button to the coin button.
                SetView();
            }
        },
        [] { shop::ShowVideoNotReady(); });
}

// MonoShopManager

void MonoShopManager::Awake() {
    instance = this;
}

void MonoShopManager::OnDestroy() {
    ShopManager::Instance().SaveToJson();
    // Another page may have registered itself in the meantime, and its pointer must not be cleared
    // here.
    if (instance == this) {
        instance = nullptr;
    }
}

void MonoShopManager::Show() {
    if (engine::ScrollRect* scroll = scrollRect.get()) {
        // During the tutorial the list cannot be scrolled, so it stays at the position BuildRows
        // gives it.
        scroll->vertical(!Service<Tutorial>::Get().isInTutorial());
    }
    RecordAnalyticsEvent("Velmora_Shoppage_Click");
    RecordAnalyticsEvent("Velmora_Shoppage_Show");
    // Over everything its screen holds, also what was added to the screen after the page.
    gameObject().SetAsLastSibling();
    SetShown(panel, true);
    showing_ = true;
    // The gift box works only above discoverRebuild 4. Update and OnFreeGetButtonClicked test the
    // same limit, so the three must change together.
    if (BoardCity().currentCity().discoverRebuild > 4) {
        if (NowMs() > ShopManager::Instance().ShopNextGiftTime()) {
            countDownOver();
        } else {
            StartCountDown();
        }
    } else {
        SetShown(giftLock, true);
        SetShown(giftCountDown, false);
        if (engine::Button* button = giftButton.get()) {
            button->interactable(false);
        }
    }
    BuildRows();
}

void MonoShopManager::BuildRows() {
    const City& city = BoardCity().currentCity();
    const std::int32_t s = city.spawnLevel;
    const std::int32_t r = city.discoverRebuild;
    ListRows(s);
    // Passing each row its own level again clears the video mark of the previous opening. Without
    // this, old ad rows would stay ad rows next to the newly drawn ones.
    for (const auto& row : rows_) {
        if (MonoShopItem* view = row.get()) {
            view->Init(view->level());
        }
    }
    adRow_ = -1;
    secondAdRow_ = -1;
    // The condition keeps low at 0 or more. With a spawn level of 2 and discoverRebuild at 10, low
    // is 2 and high is 5; if the listed levels have no gaps, row 2 is level 4, which is below the
    // border level 7 and therefore for sale.
    if (r >= s + 6) {
        engine::Random& random = engine::Random::Instance();
        const std::int32_t low = r - s - 6;
        const std::int32_t high = r - s - 3;
        adRow_ = random.Range(low, high);
        const std::int32_t dimen = Service<Experiments>::Get().GetUserDimen();
        const UserGroup group = Service<Experiments>::Get().GetUserGroup();
        if ((dimen == kDiscoverDimen || dimen == kAdDimen) &&
            (group == UserGroup::A || group == UserGroup::B)) {
            // Draws again until the two rows differ. This ends because high is always low + 3,
            // which leaves more than one index to choose from.
            do {
                secondAdRow_ = random.Range(low, high);
            } while (secondAdRow_ == adRow_);
        }
        // An index of -1 means that no row was drawn, and an index may also lie past the end of a
        // short list. Both are skipped.
        for (const std::int32_t index : {adRow_, secondAdRow_}) {
            if (index >= 0 && index < static_cast<std::int32_t>(rows_.size())) {
                if (MonoShopItem* row = rows_[static_cast<std::size_t>(index)].get()) {
                    row->SetVideoBuy();
                }
            }
        }
    }
    for (const auto& row : rows_) {
        if (MonoShopItem* view = row.get()) {
            view->SetView();
        }
    }
    if (engine::ScrollRect* scroll = scrollRect.get()) {
        scroll->verticalNormalizedPosition(1.0f);
    }
}

// Each listed item either takes its existing row out of rows_ or gets a new one, and both go to
// listed_ in item order. What is left in rows_ afterwards has no item and is destroyed, then the
// two vectors change places.
void MonoShopManager::ListRows(std::int32_t spawnLevel) {
    engine::GameObject* list = content.get();
    if (list == nullptr || itemTemplate.empty()) {
        rows_.clear();
        return;
    }
    // A row's fixed captions are translated once, when it starts: another language builds
    // every row again.
    const Lang language = WumbleStaticDataManager::Instance().CurrentLanguage();
    bool changed = language != rowsLanguage_;
    if (changed) {
        rowsLanguage_ = language;
        for (auto& row : rows_) {
            if (MonoShopItem* view = row.get()) {
                // Deactivated first, so that the row is out of sight even if its destruction takes
                // effect later.
                view->gameObject().SetActive(false);
                engine::Destroy(view->gameObject());
            }
        }
        rows_.clear();
    }
    engine::Scene& scene = gameObject().scene();
    listed_.clear();
    for (const ShopItem& item : ShopManager::Instance().CurrentItems()) {
        const std::int32_t level = item.level();
        if (level < spawnLevel) {
            continue;
        }
        const auto kept = std::find_if(rows_.begin(), rows_.end(), [level](const auto& row) {
            const MonoShopItem* view = row.get();
            return view != nullptr && view->level() == level;
        });
        if (kept != rows_.end()) {
            listed_.push_back(*kept);
            // Emptying the old reference marks the row as taken. Otherwise the clean-up loop below
            // would destroy a row that is still in use.
            kept->Reset();
            continue;
        }
        engine::GameObject* row = scene.Instantiate(itemTemplate, list);
        if (row == nullptr) {
            // Ends the listing at this level. Kept rows that were not reached yet remain in rows_
            // and are removed below with the others.
            break;
        }
        changed = true;
        row->name(itemTemplate + "_" + std::to_string(level));
        row->transform().size({list->transform().RectSize().x, rowHeight});
        auto* view = row->GetComponent<MonoShopItem>();
        if (view == nullptr) {
            continue;
        }
        // The level must be set here, because BuildRows hands it back to Init and the search above
        // finds the row by it at the next opening.
        view->Init(level);
        listed_.emplace_back(view);
    }
    // Rows of levels no longer listed.
    for (const auto& row : rows_) {
        if (MonoShopItem* view = row.get()) {
            changed = true;
            view->gameObject().SetActive(false);
            engine::Destroy(view->gameObject());
        }
    }
    rows_.swap(listed_);
    listed_.clear();
    // With no row added or removed, the order, size and layout of the previous pass still hold.
    if (!changed) {
        return;
    }
    // Rows built after kept ones go to their place in the list.
    for (const auto& row : rows_) {
        if (MonoShopItem* view = row.get()) {
            // Moving each row to the end in turn leaves the siblings in the order of rows_.
            view->gameObject().SetAsLastSibling();
        }
    }
    const auto count = static_cast<float>(rows_.size());
    engine::RectTransform& rt = list->transform();
    // Three rows of height 150 with spacing 10 need 3 * 150 + 2 * 10 = 470. The test for an empty
    // list avoids a height of -10.
    rt.size({rt.size().x, count > 0 ? count * rowHeight + (count - 1) * rowSpacing : 0.0f});
    if (auto* layout = list->GetComponent<engine::LayoutGroup>()) {
        layout->Apply(true);
    }
}

void MonoShopManager::Hide() {
    SetShown(panel, false);
    // Cleared before ShopClose is sent, so its listeners already see the page as closed. It also
    // stops the gift timer's work in Update.
    showing_ = false;
    EventManager::Instance().DispatchEvent(EventDefine::ShopClose, this, nullptr);
    Service<Ads>::Get().TryShowAfterDialogClose();
}

void MonoShopManager::CloseClicked() {
    RecordAnalyticsEvent("Velmora_Shoppage_Close_Click");
    Hide();
}

void MonoShopManager::ShowGiftLocked(bool countingDown) {
    SetShown(giftLock, !countingDown);
    SetShown(giftCountDown, countingDown);
    if (engine::Button* button = giftButton.get()) {
        button->interactable(false);
    }
}

void MonoShopManager::ShowGiftReady() {
    SetShown(giftLock, false);
    SetShown(giftCountDown, false);
    if (engine::Button* button = giftButton.get()) {
        button->interactable(true);
    }
}

void MonoShopManager::StartCountDown() {
    ShopManager& shop = ShopManager::Instance();
    // A count-down that is already running keeps its stored ready time, so reopening the page does
    // not prolong the wait. Since isCountDown_ starts as true, this also holds for the first
    // opening after a launch. A new time is stored only when the gift was ready before, as after
    // taking it.
    if (!isCountDown_) {
        shop.ShopNextGiftTime(NowMs() + ShopManager::kGiftIntervalSeconds * 1000);
    }
    isCountDown_ = true;
    // No remaining time equals -1, so the next Update writes the text at once.
    shownSeconds_ = -1;
    ShowGiftLocked(true);
}

void MonoShopManager::countDownOver() {
    RecordAnalyticsEvent("Velmora_Shoppage_Giftfreeready_Show");
    // Clearing the flag lets OnFreeGetButtonClicked hand out the gift and makes the next
    // StartCountDown store a new ready time.
    isCountDown_ = false;
    ShowGiftReady();
}

void MonoShopManager::Update() {
    if (!showing_ || !isCountDown_ || BoardCity().currentCity().discoverRebuild <= 4) {
        return;
    }
    const std::int64_t now = NowMs();
    const std::int64_t ready = ShopManager::Instance().ShopNextGiftTime();
    if (now > ready) {
        countDownOver();
        return;
    }
    // Rounds up, so that the timer does not reach 0 while time remains: 1 ms left gives 1000 /
    // 1000 = 1, and 1001 ms left gives 2000 / 1000 = 2.
    const std::int64_t seconds = (ready - now + 999) / 1000;
    if (seconds != shownSeconds_) {
        shownSeconds_ = seconds;
        SetText(giftCountDownText, MTimeUtil::FormatTime(seconds));
    }
}

void MonoShopManager::OnFreeGetButtonClicked() {
    if (isCountDown_ || BoardCity().currentCity().discoverRebuild <= 4) {
        return;
    }
    RecordAnalyticsEvent("Velmora_Shoppage_Giftfree_Click");
    HouseSpawner* spawner = HouseSpawner::instance;
    // Returning before StartCountDown leaves the gift ready, so the player can free a slot and tap
    // again.
    if (spawner == nullptr || !spawner->HasFreeSlot()) {
        RecordAnalytics("Velmora_Nolandpop_Show");
        shop::ShowNoSlotTip();
        return;
    }
    {
        // The gift and the wait for the next one are stored together.
        engine::PrefTransaction gift;
        spawner->SpawnFreeNewHouse();
        StartCountDown();
        BoardCity().Save(true);
    }
    Service<Notices>::Get().ShowNotice(
        "Got Successfully", "You just got the gift box. You can get it again in two hours");
    RecordAnalyticsEvent("Velmora_Shoppage_Giftsuccess_Show");
}

}  // namespace wumble
