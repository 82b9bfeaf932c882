/*
 * Builds the achievement page and handles claims on its cards. Opening the page fixes the coin
 * base in AchievementUI::increase, fetches the current cards from AchievementManager and creates
 * one AchievementItem for each. A click claims through the manager, after which the item switches
 * itself to the next tier without the page being rebuilt. Labels and payouts share the static coin
 * base, so it must be set before a card is filled in.
 */
#include "game/tasks/achievement_ui.hpp"

#include <algorithm>

#include "engine/format/format.hpp"
#include "engine/scene/game_object.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/services/ads.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

// Serves as both the lookup key and the fallback text, so changing the wording here also changes
// which translation is looked up.
constexpr std::string_view kSpawnLevelText = "Spawn level {0} fish";

// The button shown and clickable as the card says, or hidden.
void SetButton(engine::WeakRef<engine::Button>& button, bool shown, bool clickable) {
    if (engine::Button* b = button.get()) {
        b->gameObject().SetActive(shown);
        if (shown) {
            b->interactable(clickable);
        }
    }
}

std::string Translated(std::string_view key) {
    return WumbleStaticDataManager::Instance().getDictDataByStr<LanguageSData>(key).value_or(
        std::string(key));
}

void RecordTier(std::string_view event, const AchievementSData& row) {
    UsageAnalytics::Record(event, UsageAnalytics::Map{{"num", row.id}, {"times", row.level}});
}

}  // namespace

// Derived from the tier's level rather than counted in the store: an unclaimed tier of level 3
// gives 2, a claimed one gives 3. This relies on levels counting up from 1 and on tiers being
// claimed in order.
std::int32_t AchievementItem::ClaimedTiers() const {
    if (achievement_.row == nullptr) {
        return 0;
    }
    return achievement_.isGet ? achievement_.row->level : achievement_.row->level - 1;
}

bool AchievementItem::SetItem(const Achievement& achievement) {
    achievement_ = achievement;
    RefreshUI();
    // Read after RefreshUI, which has just set the button from the new card. InitUI uses the
    // answer to move the card to the top.
    const engine::Button* coin = rewardBtn.get();
    const bool clickable = coin != nullptr && coin->interactable();
    if (clickable && achievement_.row != nullptr) {
        RecordTier(UsageConst::Velmora_Achievementpage_Claim_Show, *achievement_.row);
    }
    return clickable;
}

void AchievementItem::RefreshUI() {
    const AchievementSData* row = achievement_.row;
    if (row == nullptr) {
        return;
    }
    const AchievementType type = achievement_.type();
    const std::int32_t progress = AchievementManager::GetAchiProgressByType(type);
    const std::int32_t claimed = ClaimedTiers();
    for (std::size_t i = 0; i < stars.size(); ++i) {
        // With 2 claimed tiers, stars 0 and 1 are shown and the rest hidden. A count above
        // kStarCount shows all of them.
        ui::SetShown(stars[i], claimed > static_cast<std::int32_t>(i));
    }
    const bool video = type == AchievementType::WatchADs;
    ui::SetShown(videoIcon, video);
    ui::SetShown(icon, !video);
    ui::SetShown(starGroup, !video);
    ui::SetText(iconText, std::to_string(claimed));

    ui::SetText(titleText, GetTitle(*row));
    ui::ShowProgress(progressFill, progressText, progress, row->target);

    const bool ready = progress >= row->target && !achievement_.isGet;
    if (row->rewardType == AchievementManager::kCoinReward) {
        SetButton(rewardBtn, true, ready);
        // Uses the same base as the claim in OnClick, so the amount shown is the amount credited.
        ui::SetText(rewardText, Service<CoinLedger>::Get().GetSuffix(
                                    AchievementManager::CoinReward(*row, AchievementUI::increase)));
        SetButton(rewardADBtn, false, false);
    } else {
        SetButton(rewardADBtn, true, ready);
        ui::SetText(rewardADText,
                    engine::format::Composite(Translated(kSpawnLevelText), {row->reward}));
        SetButton(rewardBtn, false, false);
    }
}

void AchievementItem::OnClick() {
    if (achievement_.row == nullptr || achievement_.isGet) {
        return;
    }
    const AchievementSData& row = *achievement_.row;
    RecordTier(UsageConst::Velmora_Achievementpage_Claim_Click, row);
    // Both flags are taken before the claim because Upgrade may replace achievement_ with a tier
    // that has another reward type. The row reference points into the table, so that replacement
    // does not affect it.
    const bool video = achievement_.type() == AchievementType::WatchADs;
    const bool coins = row.rewardType == AchievementManager::kCoinReward;
    if (AchievementManager::Instance().AchievementGet(achievement_, AchievementUI::increase)) {
        // AchievementGet has already set isGet on this card, so if no next tier is found,
        // Upgrade's refresh shows the card as claimed.
        Upgrade();
    } else {
        RefreshUI();
    }
    if (video) {
        // Sent after the card has moved on, so a listener that looks at the sender sees the tier
        // following the claim.
        EventManager::Instance().DispatchEvent(EventDefine::AchievementVideoItemUpdate, this);
    }
    if (coins && AchievementUI::isFromTutorial && AchievementUI::instance != nullptr) {
        // Must stay the last step: OnClose destroys the page's cards, including the one whose
        // click is being handled.
        AchievementUI::instance->OnClose();
    }
}

void AchievementItem::Upgrade() {
    const AchievementSData* row = achievement_.row;
    if (row != nullptr && row->next > 0) {
        // Row finds nothing when the next tier was left out of the table, and the card then stays
        // on the tier just claimed. Progress is not reset by a claim, so with targets 50 and 100
        // and progress 120 the next tier is claimable straight away.
        if (const AchievementSData* next = AchievementManager::Instance().Row(row->next)) {
            achievement_ =
                Achievement{next->id, AchievementManager::IsClaimed(next->id), next,
                            ParseAchievementType(next->type).value_or(AchievementType::None)};
            RecordTier(UsageConst::Velmora_Achievementpage_Claim_Show, *next);
        }
    }
    RefreshUI();
}

bool AchievementUI::isOpen() const {
    return ui::IsShown(panel);
}

void AchievementUI::OnOpenBtnClick() {
    UsageAnalytics::RecordEvent(UsageConst::Velmora_Achievement_Click);
    OnOpen();
}

void AchievementUI::OnOpen() {
    isFromTutorial = Service<Tutorial>::Get().isInTutorial();
    UsageAnalytics::RecordEvent(UsageConst::Velmora_Achievementpage_Show);
    InitUI();
    // Over everything its screen holds, also what was added to the screen after the page.
    gameObject().SetAsLastSibling();
    ui::SetShown(panel, true);
    if (engine::ScrollRect* scroll = scrollRect.get()) {
        scroll->vertical(!isFromTutorial);
        if (isFromTutorial) {
            scroll->verticalNormalizedPosition(1.0f);
        }
    }
    videoItemUpdate_ = EventManager::Instance().Connect(
        EventDefine::AchievementVideoItemUpdate,
        EventHandler::Bind<&AchievementUI::OnVideoItemUpdate>(*this));
}

void AchievementUI::InitUI() {
    ui::DestroyRows(items_);
    // Has to come before the SetItem calls below, which print coin amounts from it.
    increase = BoardCity().GetIncrease();
    engine::GameObject* list = content.get();
    if (list == nullptr || itemTemplate.empty()) {
        return;
    }
    std::vector<Achievement> cards = AchievementManager::Instance().GetCurrentAchiList();
    std::stable_sort(cards.begin(), cards.end(), [](const Achievement& a, const Achievement& b) {
        return AchievementManager::Priority(a) < AchievementManager::Priority(b);
    });
    for (const Achievement& card : cards) {
        engine::GameObject* object = ui::InstantiateRow(
            *list, itemTemplate, static_cast<std::int32_t>(card.type()), itemHeight);
        if (object == nullptr) {
            return;
        }
        auto* item = object->GetComponent<AchievementItem>();
        if (item == nullptr) {
            continue;
        }
        items_.emplace_back(item);
        if (item->SetItem(card)) {
            // Each clickable card goes above those moved earlier: if A and C of A, B, C are
            // clickable, the list reads C, A, B. items_ keeps the priority order.
            object->SetAsFirstSibling();
        }
    }
}

void AchievementUI::OnClose() {
    ui::SetShown(panel, false);
    ui::DestroyRows(items_);
    // Ends the subscription made in OnOpen, so a closed page no longer receives the event.
    videoItemUpdate_.Disconnect();
    Service<Ads>::Get().TryShowAfterDialogClose();
}

std::vector<AchievementItem*> AchievementUI::items() const {
    std::vector<AchievementItem*> shown;
    if (const engine::GameObject* list = content.get()) {
        // Goes through the scene children instead of items_, because InitUI reorders the children
        // and only they hold the order on screen. The pointers are plain ones and must not be kept
        // past the next InitUI or OnClose, which destroy the cards.
        for (const auto& child : list->children()) {
            if (!child->activeSelf()) {
                continue;
            }
            if (auto* item = child->GetComponent<AchievementItem>()) {
                shown.push_back(item);
            }
        }
    }
    return shown;
}

void AchievementUI::OnVideoItemUpdate(void* /*sender*/, const EventArgs* /*args*/) {}

}  // namespace wumble
