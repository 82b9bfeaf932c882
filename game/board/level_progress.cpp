/*
 * Keeps the current city's experience and level and turns them into what the board shows: label,
 * bar, open slots and zoom. Experience enters through AddXP, which may call LevelUp; a level up
 * and a bought slot both end in SetUpBoard, where slots are shown or hidden. The city holds the
 * total experience, so SetUp can derive the progress within the level again after a city change.
 * The dialog at the end sells one grid level for a rewarded video.
 */
#include "game/board/level_progress.hpp"

#include <algorithm>
#include <cmath>

#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/ads.hpp"
#include "game/services/experiments.hpp"
#include "game/services/notices.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

// The level label through the language table's format row, so that languages with their own
// abbreviation ("St.{0}", "Ур.{0}") show it; the English form when no table is loaded.
std::string LevelLabel(std::int32_t level) {
    const std::string format =
        WumbleStaticDataManager::Instance().getDictDataByStr<LanguageSData>("Lv.{0}").value_or(
            "Lv.{0}");
    return engine::format::Composite(format, {std::to_string(level)});
}

}  // namespace

std::int64_t LevelProgress::CalculateXpToNextLevel(std::int32_t level) {
    const float l = static_cast<float>(level);
    // Level 1: e^0.7 − e^0.35 = 2.014 − 1.419 = 0.595, times 25 is 14.87, truncated to 14. Level 2
    // needs 21, level 3 needs 29.
    const float value = (std::exp(0.35f * (l + 1.0f)) - std::exp(0.35f * l)) * 25.0f;
    // Written as !(value > 0) to catch NaN too: at level 254 both exponentials are infinite and
    // their difference is NaN, which a test for value <= 0 would let through.
    if (!(value > 0.0f)) {
        return 0;
    }
    // As a float the cap rounds up to 2147483648, so a value that gets past this test is below
    // 2^31 and the int32 cast cannot overflow.
    if (value >= static_cast<float>(kMaxXpToNextLevel)) {
        return kMaxXpToNextLevel;
    }
    return static_cast<std::int32_t>(value);
}

// Level 4 begins at 14 + 21 + 29 = 64; level 1 or less gives 0.
std::int64_t LevelProgress::getTotalExpByLevel(std::int32_t level) {
    std::int64_t total = 0;
    for (std::int32_t l = 1; l < level; ++l) {
        const std::int64_t step = CalculateXpToNextLevel(l);
        if (step == 0) {
            // The curve's exponentials overflow single precision (about level 254): from there
            // on every step is 0, so the sum is complete and no level loops longer than that.
            break;
        }
        total += step;
    }
    return total;
}

std::int32_t LevelProgress::LayoutRow(std::int32_t g) {
    std::int32_t row = -1;
    // levelRange ascends, so the last match is the largest: g = 6 matches 1, 2 and 5 and gives row
    // 2.
    for (std::size_t i = 0; i < levelRange.size(); ++i) {
        if (levelRange[i] <= g) {
            row = static_cast<std::int32_t>(i);
        }
    }
    return row;
}

void LevelProgress::Awake() {
    instance = this;
    // Known before any Start, so that the slots' IsEnable is right for the spawner's first check.
    currentLevel = BoardCity().currentCity().level;
}

void LevelProgress::Start() {
    cityChange_ = EventManager::Instance().Connect(
        EventDefine::CityChange, EventHandler::Bind<&LevelProgress::OnCityChange>(*this));
    SetUp();
}

void LevelProgress::OnDestroy() {
    // Another LevelProgress may have set the pointer in its own Awake; clearing it then would cut
    // off the live one.
    if (instance == this) {
        instance = nullptr;
    }
}

void LevelProgress::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    // The cached grid level belongs to the city just left. It is dropped before SetUp, whose
    // SetUpBoard reads ADLevel() and would otherwise use the old city's purchases.
    adLevel_ = -1;
    SetUp();
}

void LevelProgress::SetUp() {
    // Taken once, before SetUpBoard first moves the grid. SetUp runs again on a city change, and a
    // second reading would add the last layout's offset to the next.
    if (!initConfig_ && gridLGTransform != nullptr) {
        originalGridLGPos_ = gridLGTransform->transform().anchoredPosition();
        initConfig_ = true;
    }
    const City& city = BoardCity().currentCity();
    currentLevel = city.level;
    if (levelText != nullptr) {
        levelText->text(LevelLabel(currentLevel));
    }
    allXP = CalculateXpToNextLevel(currentLevel);
    // A level 3 city with 50 experience in total has spent 14 + 21 = 35 on the levels below, which
    // leaves 15 of 29.
    currentXP = city.exp - getTotalExpByLevel(currentLevel);
    DrawBar();
    SetUpBoard();
}

void LevelProgress::DrawBar() {
    if (fillImage == nullptr) {
        return;
    }
    // A bar of 0 needed experience, or a negative count from an edited save, draws empty or
    // full instead of dividing by zero.
    float ratio = allXP > 0 ? static_cast<float>(currentXP) / static_cast<float>(allXP) : 0.0f;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    auto& t = fillImage->transform();
    t.size({ratio * kFullBarWidth, t.size().y});
}

void LevelProgress::AddXP(std::int64_t exp) {
    currentXP += exp;
    BoardCity().AddExp(exp);
    // One call raises the level at most once, and the count restarts from 0: at level 1, 10 of 14
    // plus 5 gives level 2 with 0 of 21. At kMaxPlayerLevel the count restarts as well, but the
    // level stays.
    if (currentXP >= allXP) {
        currentXP = 0;
        LevelUp();
        engine::Prefs().SetInt(prefkeys::CURRENT_LEVEL, currentLevel);
    }
    DrawBar();
    engine::Prefs().SetString(prefkeys::CURRENT_XP, std::to_string(currentXP));
}

void LevelProgress::LevelUp() {
    CityManager& cities = BoardCity();
    if (currentLevel >= kMaxPlayerLevel) {
        return;  // the end of the levels a city may hold
    }
    currentLevel += 1;
    cities.SetLevel(currentLevel);
    City& city = cities.currentCity();
    const float minutes = city.timeOfLevelUp;
    city.timeOfLevelUp = 0.0f;
    if (levelText != nullptr) {
        levelText->text(LevelLabel(currentLevel));
    }
    allXP = CalculateXpToNextLevel(currentLevel);
    // A level whose slot was bought early, or that no slot waits for, unlocks nothing.
    if (ADLevel() >= currentLevel || currentLevel > 20 || !HasSlotOfLevel(currentLevel)) {
        Service<Notices>::Get().ShowNotice("Level up!", "");
    } else {
        Service<Notices>::Get().ShowShortNotice("Unlock a new pond", "Level up!");
        RecordAnalytics("Velmora_Upgradepop_Show");
    }
    const std::string t = engine::format::PlainFloat(minutes);
    RecordAnalyticsEvent("Velmora_leveluppop_Show",
                         {{"record", std::to_string(currentLevel)}, {"time", t}});
    engine::log::Info("==> level up : " + std::to_string(currentLevel) + ", time : " + t);
    EventManager::Instance().DispatchEvent(EventDefine::GridAdd, this, nullptr);
    SetUpBoard();
}

bool LevelProgress::HasSlotOfLevel(std::int32_t level) {
    const MergeManager* manager = MergeManager::instance;
    if (manager == nullptr) {
        return false;
    }
    return std::any_of(
        manager->itemSlots.begin(), manager->itemSlots.end(),
        [level](const ItemSlot* slot) { return slot != nullptr && slot->levelToUnlock == level; });
}

std::int32_t LevelProgress::GetGridLevel() {
    // Bought and earned levels do not add up: level 4 with grid level 5 bought gives 5, and so
    // does level 5 later.
    return std::max(ADLevel(), currentLevel);
}

std::int32_t LevelProgress::GetGridCount() const {
    return MergeManager::instance != nullptr ? MergeManager::instance->GetActiveSlotCount() : 0;
}

std::int32_t LevelProgress::ADLevel() {
    if (adLevel_ >= 0) {
        return adLevel_;
    }
    engine::PrefStore& prefs = engine::Prefs();
    const std::string key =
        prefkeys::NamePlusCity(BoardCity().currentCityName(), prefkeys::LEVLE_AD_GRID);
    // A value under the fixed key moves to the current city's key and replaces what is there.
    // Deleting the fixed key keeps another city from taking the same value.
    if (prefs.HasKey(prefkeys::CityLEVLE_AD_GRID)) {
        prefs.SetInt(key, prefs.GetInt(prefkeys::CityLEVLE_AD_GRID, 0));
        prefs.DeleteKey(prefkeys::CityLEVLE_AD_GRID);
    }
    const std::int32_t stored = prefs.GetInt(key, 0);
    adLevel_ = std::clamp(stored, 0, kMaxPlayerLevel);
    if (adLevel_ != stored) {
        engine::log::Warn(key + ": the stored grid level " + std::to_string(stored) +
                          " is out of range; taken as " + std::to_string(adLevel_));
    }
    return adLevel_;
}

// Cache and preferences are written together so that they agree. The value is not clamped here, so
// the caller has to keep it within 0 and kMaxPlayerLevel.
void LevelProgress::ADLevel(std::int32_t value) {
    adLevel_ = value;
    engine::Prefs().SetInt(
        prefkeys::NamePlusCity(BoardCity().currentCityName(), prefkeys::LEVLE_AD_GRID), value);
}

void LevelProgress::SetGridLevelUp() {
    // Counts from the higher of bought and earned level, so a purchase that the player has since
    // overtaken still leads upwards: level 6 with a stored 3 becomes 7.
    ADLevel(std::min(GetGridLevel() + 1, kMaxPlayerLevel));
    SetUpBoard();
    EventManager::Instance().DispatchEvent(EventDefine::GridAdd, this, nullptr);
}

void LevelProgress::ResetADLevelWhenRebuild() {
    ADLevel(0);
}

void LevelProgress::SetUpBoard() {
    // g is the level of the slots on offer. With grid level 4, g is 5: slots up to level 4 are
    // open, those of level 5 show the ad state, and higher ones are hidden.
    const std::int32_t g = GetGridLevel() + 1;
    if (MergeManager* manager = MergeManager::instance) {
        for (ItemSlot* slot : manager->itemSlots) {
            if (slot == nullptr) {
                continue;
            }
            if (g < slot->levelToUnlock) {
                slot->gameObject().SetActive(false);
            } else {
                slot->gameObject().SetActive(true);
                // Open slots are told false as well, so a slot that was on offer loses its ad
                // state once it opens.
                slot->SetADGridState(slot->levelToUnlock == g);
            }
        }
    }
    const std::int32_t i = LayoutRow(g);
    layoutRow_ = i;
    if (i < 0) {
        return;
    }
    const auto row = static_cast<std::size_t>(i);
    const float scale = slotViewSize[row];
    if (gridLGTransform != nullptr) {
        gridLGTransform->transform().localScale({scale, scale});
    }
    if (dragParent != nullptr) {
        dragParent->transform().localScale({scale, scale});
    }
    if (gridLGTransform != nullptr && gridLayoutGroup != nullptr) {
        // Example for g = 5, row 2, scale 1.25, 2 hidden rows and cells 100 high: 100 × 2 × 0.5 =
        // 100 down, 100 × 0.25 × 4 × 0.5 = 50 up, so the grid ends 50 below its original place.
        const float h = gridLayoutGroup->cellSize().y;
        const auto hidden = static_cast<float>(bottomGridHidden[row]);
        // Design space grows downwards, so the offsets of a y-up layout change sign.
        const float y = originalGridLGPos_.y + h * hidden * 0.5f -
                        h * (scale - 1.0f) * (static_cast<float>(MAX_ROW) - hidden) * 0.5f;
        // The grid scales about its centre, so it stays centred at every row without the
        // table's x offsets, which move a board that grows from its left edge.
        gridLGTransform->transform().anchoredPosition({originalGridLGPos_.x, y});
        // Shown and hidden slots reflow now, so that slot positions are right for the
        // pointer in the same frame.
        gridLayoutGroup->Apply(true);
    }
}

void LevelProgress::ShowNoSlotTip() {
    MergeManager* manager = MergeManager::instance;
    ItemSlot* ad = manager != nullptr ? manager->GetAdGridItemSlot() : nullptr;
    // With tip type 3, at most 24 active slots and an ad slot to sell, GridUpgradeClick opens
    // ADUpgradeSlotDialog. If one of these is lacking, a plain notice appears.
    if (Service<Experiments>::Get().GetNoSlotTipType() == 3 && manager != nullptr &&
        manager->GetActiveSlotCount() <= 24 && ad != nullptr) {
        GridUpgradeArgs args;
        args.index = ad->index;
        EventManager::Instance().DispatchEvent(EventDefine::GridUpgradeClick, nullptr, &args);
        return;
    }
    Service<Notices>::Get().ShowShortNotice("There aren't enough kenny.", "I'm sorry, master.");
}

// ---------------------------------------------------------------------------------------------

void ADUpgradeSlotDialog::Awake() {
    gridUpgrade_ = EventManager::Instance().Connect(
        EventDefine::GridUpgradeClick,
        EventHandler::Bind<&ADUpgradeSlotDialog::OnGridUpgradeClick>(*this));
}

void ADUpgradeSlotDialog::OnCloseButton() {
    Hide();
}

bool ADUpgradeSlotDialog::shown() const {
    const engine::GameObject* p = panel.get();
    return p != nullptr && p->activeSelf();
}

void ADUpgradeSlotDialog::Show() {
    if (engine::GameObject* p = panel.get()) {
        p->SetActive(true);
    }
}

void ADUpgradeSlotDialog::Hide() {
    if (engine::GameObject* p = panel.get()) {
        p->SetActive(false);
    }
}

void ADUpgradeSlotDialog::OnGridUpgradeClick(void* /*sender*/, const GridUpgradeArgs* upgrade) {
    if (upgrade != nullptr) {
        index = upgrade->index;
    }
    Show();
    RecordAnalytics("Velmora_Buglandpop_Show");
}

void ADUpgradeSlotDialog::OnVideoButton() {
    RecordAnalyticsEvent("Pond_Buy_Click", {{"value", std::to_string(index)}});
    // The dialog may be gone when the video ends, so the callback holds it weakly. The reward does
    // not depend on it: SetGridLevelUp runs first and picks the next grid level itself, while
    // index only labels the analytics record. After a failure the dialog stays open.
    engine::WeakRef<ADUpgradeSlotDialog> self(this);
    Service<Ads>::Get().ShowRewardedAD(
        kPlacement,
        [self] {
            if (LevelProgress::instance != nullptr) {
                LevelProgress::instance->SetGridLevelUp();
            }
            if (ADUpgradeSlotDialog* dialog = self.get()) {
                dialog->Hide();
            }
        },
        [] {
            Service<Notices>::Get().ShowNotice(
                "Umm...", "Sorry, the video is not ready, please try again later.");
        });
}

}  // namespace wumble
