#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/board/merge_house.hpp"
#include "game/core/event_manager.hpp"
#include "game/data/static_data.hpp"
#include "game/economy/shop_manager.hpp"

namespace wumble {

// One row of the shop page: a building level with its price and the one way to get it the row
// offers (coins, a video, a video that unlocks the level, or a lock). Named MonoShopItem_<level>.
class MonoShopItem : public engine::Component {
  public:
    engine::WeakRef<engine::Text> levelText;
    engine::WeakRef<engine::Text> priceText;
    engine::WeakRef<engine::Text> nameText;
    engine::WeakRef<BuildingObject> buildingObject;
    engine::WeakObject lockImage;
    // The three ways to buy, one shown at a time; each holds its button, named after its
    // handler (CoinGet, VideoGet, VideoUnlockBuy).
    engine::WeakObject coinBuy;
    engine::WeakObject videoBuy;
    engine::WeakObject unlockBuy;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the item of `level` of the current city, as a row that coins pay for (until
    // SetVideoBuy). A kept row is given its level again each time the page opens.
    void Init(std::int32_t level);
    // Marks the row as one whose building a video pays for.
    void SetVideoBuy();
    // Draws the row from its item and the city (lock, button, name, picture, price); what it
    // shows already is not written again.
    void SetView();
    // The coin button is clickable exactly when the coins reach the price.
    void UpdateBuyBtnState();

    void OnCoinGetClick();
    void OnVideoGetClick();
    void OnVideoUnlockBuy();

    [[nodiscard]] std::int32_t level() const { return level_; }
    [[nodiscard]] bool isVideoBuy() const { return videoBuy_; }
    [[nodiscard]] ShopItem* item() const;

  private:
    void OnShopItemBuy(void* sender, const EventArgs* args);

    // The one way to get the building a row shows.
    enum class Way { None, Coin, Video, Unlock, Lock };

    std::int32_t level_ = 0;
    bool videoBuy_ = false;
    engine::WeakRef<engine::Button> coinGet_{engine::kOptionalReference};  // within coinBuy
    EventConnection shopItemBuy_;
    // What the row shows, so that drawing it again unchanged writes nothing: the record, the
    // way, the language of its title, the price and whether the coin button takes taps.
    const BuildingSData* drawnRecord_ = nullptr;
    Way drawnWay_ = Way::None;
    Lang drawnLanguage_ = Lang::en;
    std::int64_t shownPrice_ = -1;
    int shownClickable_ = -1;
};

// The shop page: one row per building level from the spawn level up, a few of them paid by
// video, and a free gift box every two hours. Shown by Show, hidden by Hide. The rows stay while
// the page is hidden (inactive, so they cost no frame); a later Show draws them again from the
// shop and the city, and builds or destroys rows only where the listed levels changed (the spawn
// level, the city's ladder) or the language did. Named MonoShopManager.
class MonoShopManager : public engine::Component {
  public:
    static inline MonoShopManager* instance = nullptr;

    engine::WeakObject panel;    // the page, shown while open
    engine::WeakObject content;  // the rows' parent in the scrolling list
    engine::WeakRef<engine::ScrollRect> scrollRect;
    engine::WeakObject giftLock;       // the gift box's low-level lock
    engine::WeakObject giftCountDown;  // shown while the gift counts down
    engine::WeakRef<engine::Text> giftCountDownText;
    engine::WeakRef<engine::Button> giftButton;  // FreeGetButton: takes the ready gift
    // The template of a row and the rows' height and spacing.
    std::string itemTemplate;
    float rowHeight = 150.0f;
    float rowSpacing = 10.0f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Show();
    void Hide();
    void CloseClicked();
    void OnFreeGetButtonClicked();
    void StartCountDown();
    void countDownOver();

    [[nodiscard]] bool isShowing() const { return showing_; }
    [[nodiscard]] bool isCountDown() const { return isCountDown_; }
    [[nodiscard]] const std::vector<engine::WeakRef<MonoShopItem>>& rows() const { return rows_; }
    // The row indexes marked as ad rows by the last Show (−1: none).
    [[nodiscard]] std::int32_t adRow() const { return adRow_; }
    [[nodiscard]] std::int32_t secondAdRow() const { return secondAdRow_; }

  private:
    // Lists the rows, marks the ad rows and draws every row.
    void BuildRows();
    // Makes rows_ the rows of the current city's levels from `spawnLevel` up, in list order.
    void ListRows(std::int32_t spawnLevel);
    void ShowGiftLocked(bool countingDown);
    void ShowGiftReady();

    std::vector<engine::WeakRef<MonoShopItem>> rows_;
    std::vector<engine::WeakRef<MonoShopItem>> listed_;  // ListRows' work list, kept for reuse
    Lang rowsLanguage_ = Lang::en;                       // the language the rows were built in
    bool showing_ = false;
    bool isCountDown_ = true;  // a count-down starts as running
    std::int32_t adRow_ = -1;
    std::int32_t secondAdRow_ = -1;
    std::int64_t shownSeconds_ = -1;
};

}  // namespace wumble
