#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/scene_instance.hpp"
#include "game/tasks/achievement_manager.hpp"

namespace wumble {

// One card of the achievement page: a kind at its current tier, with its stars (one per claimed
// tier), icon, title, progress and one claim button: the coin button (`rewardBtn`) for a coin
// tier, the spawn-level button (`rewardADBtn`) for a spawn-level tier, each clickable once the
// target is reached and the tier is not claimed. Named AchievementItem_<kind value>.
class AchievementItem : public engine::Component {
  public:
    static constexpr std::size_t kStarCount = 10;

    engine::WeakRef<engine::Button> rewardBtn;
    engine::WeakRef<engine::Text> rewardText;  // the coins, on the coin button
    engine::WeakRef<engine::Button> rewardADBtn;
    engine::WeakRef<engine::Text> rewardADText;  // "Spawn level {0} fish", on its button
    engine::WeakRef<engine::Text> titleText;
    engine::WeakRef<engine::Image> progressFill;
    engine::WeakRef<engine::Text> progressText;  // "progress/target"
    engine::WeakObject icon;                     // the tier picture with its number
    engine::WeakRef<engine::Text> iconText;      // the claimed tier count
    engine::WeakObject videoIcon;                // instead of the icon, on the video kind
    engine::WeakObject starGroup;
    std::array<engine::WeakObject, kStarCount> stars;

    // Keeps the card, refreshes and answers whether the coin button is clickable; when it is,
    // records "Velmora_Achievementpage_Claim_Show" with the tier's id and level.
    bool SetItem(const Achievement& achievement);
    void RefreshUI();
    // Nothing without a card or when it is claimed. Records "Velmora_Achievementpage_Claim_Click"
    // and claims on the page's coin base; a claim moves the card on (Upgrade), a refusal
    // refreshes it. A video card then raises "AchievementVideoItemUpdate". From the tutorial the
    // page closes after the coin button's click.
    void OnClick();
    // With a next tier the card becomes that tier, unclaimed, and records the claim show of it;
    // a last tier stays, shown as claimed. Refreshes in every case.
    void Upgrade();

    [[nodiscard]] const Achievement& achievement() const { return achievement_; }
    [[nodiscard]] bool hasItem() const { return achievement_.row != nullptr; }
    // The claimed tier count the stars and the icon show.
    [[nodiscard]] std::int32_t ClaimedTiers() const;

  private:
    Achievement achievement_;
};

// The achievement page (AchievementUI): one card per kind, sorted by priority (the video kind
// last) with the cards whose coin button is clickable moved to the top, each later one above the
// earlier. Shown while `panel` is active; the latest page made is AchievementUI::instance. Named
// AchievementUI.
class AchievementUI : public SceneInstance<AchievementUI> {
  public:
    // The coin base of the cards: the city's income per second when the page was last built.
    static inline std::int64_t increase = 0;
    // The page was opened while the tutorial ran: the list does not scroll and a coin claim
    // closes the page.
    static inline bool isFromTutorial = false;

    engine::WeakObject panel;
    engine::WeakObject content;  // the cards' parent in the scrolling list
    engine::WeakRef<engine::ScrollRect> scrollRect;
    // The card template and the cards' height.
    std::string itemTemplate;
    float itemHeight = 200.0f;

    // The home screen's button: records "Velmora_Achievement_Click", then opens.
    void OnOpenBtnClick();
    // Records "Velmora_Achievementpage_Show", builds the cards, shows the page.
    void OnOpen();
    void InitUI();
    // Hides the page, destroys the cards, ends the subscription and asks for an interstitial
    // after a dialog's close.
    void OnClose();

    [[nodiscard]] bool isOpen() const;
    // The cards, top to bottom.
    [[nodiscard]] std::vector<AchievementItem*> items() const;

  private:
    void OnVideoItemUpdate(void* sender, const EventArgs* args);

    std::vector<engine::WeakRef<AchievementItem>> items_;
    EventConnection videoItemUpdate_;
};

}  // namespace wumble
