#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"
#include "game/economy/shop_manager.hpp"

namespace wumble {

enum class ShopState : std::int32_t { normal = 0, free = 1, unlock = 2 };

// The quick-buy button of the main screen: offers one building at a time, for coins (`normal`),
// for a video (`free`), or one level above the coin range for a video (`unlock`), switching on
// timers of game time. Inactive until "LaunchPageFinish"; the offer lives only in memory.
class QuikShop : public engine::Component {
  public:
    static inline QuikShop* instance = nullptr;
    // Seconds a coin offer and a video offer last.
    static constexpr double kNormalSeconds = 40.0;
    static constexpr double kVideoSeconds = 20.0;

    engine::WeakObject coinIcon;              // shown with a coin price
    engine::WeakObject adIcon;                // shown with a video offer
    engine::WeakRef<engine::Text> priceText;  // the price, or "Free" / "Unlock"
    engine::WeakRef<engine::Image> buildingIcon;
    engine::WeakRef<engine::Text> levelText;

    // The level of the item offered (the shop's lists are rebuilt by a rebuild, so the offer
    // keeps the level, not the item).
    std::int32_t currentLevel = 0;
    ShopState currentShopState = ShopState::normal;
    ShopState nextShopState = ShopState::free;
    double nextChangeTime = 0.0;
    bool isCoinNotEnough = false;
    bool IsInit = false;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The button's handler: buys, or asks for the video, as the offer says.
    void OnBuyClick();

    // The item offered; nullptr while the city's list is empty.
    [[nodiscard]] ShopItem* currentShopItem() const;

    // Levels of the current city's items, each clamped into the city's list (S the spawn
    // level, R the city's discoverRebuild). The default item: max(S, R − 4).
    [[nodiscard]] static std::int32_t DefaultLevel();
    // The ad-unlock item: max(S, R − 3).
    [[nodiscard]] static std::int32_t AdUnlockLevel();
    // Among levels max(S, R − 4) down to max(S, R − 9), the one whose price times 2^k (k the
    // levels below the top) is strictly lowest; ties keep the higher level.
    [[nodiscard]] static std::int32_t BestValueLevel();
    // The level the experiment's quick-buy type chooses.
    [[nodiscard]] static std::int32_t GetShopItem(bool preferStatic);

    // The offer as the console reports it: "coin", "free", "unlock", or "none" before it started.
    [[nodiscard]] std::string_view OfferKind() const;

  private:
    void Reset();
    void Refresh();
    void ChangeState(ShopState state, std::int32_t level);
    [[nodiscard]] bool IsShort() const;
    [[nodiscard]] static double Now();

    void OnLaunchPageFinish(void* sender, const EventArgs* args);
    void OnRebuildDiscover(void* sender, const MergeDiscoverArgs* args);
    void OnSpawnLevelChange(void* sender, const EventArgs* args);
    void OnShopItemBuy(void* sender, const EventArgs* args);

    std::vector<EventConnection> connections_;
    // What the labels show, so a steady frame writes nothing.
    std::int64_t shownPrice_ = -1;
    ShopState shownState_ = ShopState::normal;
    std::int32_t shownLevel_ = -1;
};

}  // namespace wumble
