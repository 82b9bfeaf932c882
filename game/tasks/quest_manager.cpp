/*
 * Counts game events towards one current quest and pays its reward. The constructor loads the
 * usable rows and connects four events; each handler maps its event to a quest kind for
 * UpdateQuestState, which adds to the saved progress only if the current quest is of that kind.
 * FinishQuest saves the next id, resets the progress and pays. The saved id decides which quest is
 * current, and currentAcceptQuest_ is a cached row, so FindCurrentQuest has to run after the id is
 * changed.
 */
#include "game/tasks/quest_manager.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/log/log.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_house.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"
#include "game/tasks/quest_ui.hpp"

namespace wumble {

namespace {

// The order must match the values of QuestType, since ParseQuestType casts the index: "OpenNormal"
// at index 3 becomes the member with value 3.
constexpr std::array<std::string_view, 5> kQuestTypeNames = {
    "AD", "BuyBuilding", "MergeHouse", "OpenNormal", "OpenMystery",
};

// Built anew on each call, so reads and writes go to whichever city is current at that moment.
std::string IdKey() {
    return std::string(prefkeys::QUEST_CURRENT_ID) + BoardCity().currentCityName();
}

std::string PercentKey() {
    return std::string(prefkeys::QUEST_CURRENT_PERCENT) + BoardCity().currentCityName();
}

}  // namespace

std::optional<QuestType> ParseQuestType(std::string_view name) {
    for (std::size_t i = 0; i < kQuestTypeNames.size(); ++i) {
        if (name == kQuestTypeNames[i]) {
            return static_cast<QuestType>(i);
        }
    }
    return std::nullopt;
}

QuestManager::QuestManager() {
    if (const auto* table = WumbleStaticDataManager::Instance().getDict<QuestSData>()) {
        UseTable(table->Rows());
    } else {
        // With no table rows_ stays empty, no quest becomes current and the events count for
        // nothing.
        engine::log::Error("找不到表：QuestSData");
    }
    EventManager& bus = EventManager::Instance();
    connections_.push_back(bus.Connect(
        EventDefine::ADVideoComplete, EventHandler::Bind<&QuestManager::OnADVideoComplete>(*this)));
    connections_.push_back(bus.Connect(EventDefine::MergeHouse,
                                       EventHandler::Bind<&QuestManager::OnMergeHouse>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::OpenHouse, EventHandler::Bind<&QuestManager::OnOpenHouse>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::BuyHouse, EventHandler::Bind<&QuestManager::OnBuyHouse>(*this)));
}

QuestManager::~QuestManager() = default;

// Keeps pointers to the rows, not copies, so the rows must outlive their use here.
void QuestManager::UseTable(const std::vector<const QuestSData*>& table) {
    rows_.clear();
    for (const QuestSData* row : table) {
        if (!ParseQuestType(row->type)) {
            engine::log::Warn("CSV/quest: the row of quest " + std::to_string(row->id) +
                              " is left out: its type \"" + row->type + "\" names no quest kind");
            continue;
        }
        rows_.push_back(row);
    }
    // The constructor's call comes before Init and therefore only fills rows_; a later call must
    // also replace the cached quest, which may point into the old table.
    if (isInited) {
        FindCurrentQuest();
    }
}

void QuestManager::Init() {
    if (isInited) {
        return;
    }
    FindCurrentQuest();
    isInited = true;
}

const QuestSData* QuestManager::RowOf(std::int32_t id) const {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [id](const QuestSData* row) { return row->id == id; });
    return it == rows_.end() ? nullptr : *it;
}

void QuestManager::FindCurrentQuest() {
    const std::int32_t stored = PersistenDataHelper::GetInt(IdKey());
    if (stored <= 0) {
        currentAcceptQuest_ = rows_.empty() ? nullptr : rows_.front();
        if (currentAcceptQuest_ != nullptr) {
            PersistenDataHelper::SetInt(IdKey(), currentAcceptQuest_->id);
        }
        return;
    }
    currentAcceptQuest_ = RowOf(stored);
    if (currentAcceptQuest_ == nullptr) {
        engine::log::Warn("No quest " + std::to_string(stored) + "; the quest of id 1 is current");
        // The fallback is not saved: the unknown id stays stored, and is warned about on each
        // lookup, until the quest is finished or the chain reset.
        currentAcceptQuest_ = RowOf(1);
    }
}

std::int32_t QuestManager::CurrentPercent() {
    return PersistenDataHelper::GetInt(PercentKey());
}

void QuestManager::UpdateQuestState(QuestType type) {
    if (currentAcceptQuest_ == nullptr || ParseQuestType(currentAcceptQuest_->type) != type) {
        return;
    }
    const std::int32_t percent = CurrentPercent();
    // Stops at the maximum, where + 1 would overflow. A negative stored value counts as 0, so -5
    // becomes 1.
    if (percent < std::numeric_limits<std::int32_t>::max()) {
        PersistenDataHelper::SetInt(PercentKey(), std::max(percent, 0) + 1);
    }
}

bool QuestManager::CheckQuestCanFinish(const QuestSData* quest) const {
    // Only one progress is stored per city, so the answer has meaning only for the current quest.
    return quest != nullptr && CurrentPercent() >= quest->target;
}

std::int64_t QuestManager::GetQuestReward(const QuestSData& quest) {
    const std::int64_t base = QuestUI::increase > 0 ? QuestUI::increase : BoardCity().GetIncrease();
    // Checking both factors first keeps a negative sum from reaching the ledger. A reward of 30
    // with a base of 20 gives 600.
    if (quest.reward <= 0 || base <= 0) {
        return 0;
    }
    return SaturatingMul(quest.reward, base);
}

bool QuestManager::FinishQuest(const QuestSData* quest, std::int32_t multiples) {
    if (!CheckQuestCanFinish(quest)) {
        return false;
    }
    const std::int64_t times = multiples >= 2 ? multiples : 1;
    // The next quest is stored before the coins are paid, so a quest is never paid twice.
    PersistenDataHelper::SetInt(IdKey(), quest->next);
    PersistenDataHelper::SetInt(PercentKey(), 0);
    Service<CoinLedger>::Get().AddCoins(SaturatingMul(GetQuestReward(*quest), times));
    // Brings the cached row in line with the id saved above; a next of 0 or less leads back to the
    // first row.
    FindCurrentQuest();
    return true;
}

void QuestManager::ResetQuest() {
    PersistenDataHelper::SetInt(IdKey(), 0);
    PersistenDataHelper::SetInt(PercentKey(), 0);
    FindCurrentQuest();
}

void QuestManager::OnADVideoComplete(void* /*sender*/, const EventArgs* /*args*/) {
    UpdateQuestState(QuestType::AD);
}

void QuestManager::OnMergeHouse(void* /*sender*/, const MergeHouseArg* /*args*/) {
    UpdateQuestState(QuestType::MergeHouse);
}

void QuestManager::OnOpenHouse(void* /*sender*/, const OpenHouseArgs* args) {
    // An event without arguments or without a house counts as a normal opening.
    const bool mystery =
        args != nullptr && args->house != nullptr && args->house->chestType() != ChestType::normal;
    UpdateQuestState(mystery ? QuestType::OpenMystery : QuestType::OpenNormal);
}

void QuestManager::OnBuyHouse(void* /*sender*/, const EventArgs* /*args*/) {
    UpdateQuestState(QuestType::BuyBuilding);
}

}  // namespace wumble
