#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/event_args.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/singleton.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// The kinds of event a quest counts, named in the table's type column.
enum class QuestType : std::int32_t {
    AD = 0,
    BuyBuilding = 1,
    MergeHouse = 2,
    OpenNormal = 3,
    OpenMystery = 4,
};

// The member named `name` (letter case counts); none for any other text.
[[nodiscard]] std::optional<QuestType> ParseQuestType(std::string_view name);

// The quest chain (QuestManager): one current quest at a time, stored per city as its id under
// "QUEST_CURRENT_ID" + <city> (0: the start of the chain) and its progress under
// "QUEST_CURRENT_PERCENT" + <city>.
//
// From its creation it counts, for the current quest of the kind, "AD::VideoComplete" (AD),
// "Merge::MergeHouse" (MergeHouse), "Merge::BuyHouse" (BuyBuilding) and "Merge::OpenHouse"
// (OpenMystery for a house whose building type is not 0, else OpenNormal). The table is read
// once, on creation; a row whose type names no quest kind is left out with a log line. Main
// thread only.
class QuestManager : public Singleton<QuestManager> {
    friend class Singleton<QuestManager>;

  public:
    ~QuestManager();

    bool isInited = false;

    // Once: finds the current quest.
    void Init();
    // The current quest's row, or nullptr when the table has none.
    [[nodiscard]] const QuestSData* CurrentAcceptQuest() const { return currentAcceptQuest_; }
    // The stored progress of the current quest.
    [[nodiscard]] static std::int32_t CurrentPercent();

    // One event of `type`: the current quest's progress + 1 when it counts that kind (no upper
    // bound short of the int32 maximum); nothing without a current quest.
    void UpdateQuestState(QuestType type);
    // A quest exists and its progress reached its target.
    [[nodiscard]] bool CheckQuestCanFinish(const QuestSData* quest) const;
    [[nodiscard]] bool ShouldShowRedDot() const { return CheckQuestCanFinish(currentAcceptQuest_); }
    // Refused (false) without a quest or below its target. Otherwise credits
    // GetQuestReward(quest) × multiples (multiples below 2 count as 1; saturating) to the coin
    // ledger, makes the quest's next the current id with progress 0 and finds the current quest
    // again (after the last quest the chain starts over).
    bool FinishQuest(const QuestSData* quest, std::int32_t multiples);
    // The city rebuild: the chain starts over at its first quest with progress 0.
    void ResetQuest();
    // reward × the quest page's coin base, or the city's income per second while that base is
    // not positive (saturating; a negative reward pays 0).
    [[nodiscard]] static std::int64_t GetQuestReward(const QuestSData& quest);

    // The rows kept from the table, in table order.
    [[nodiscard]] const std::vector<const QuestSData*>& rows() const { return rows_; }
    // Reads the rows from `table` instead of the registry's table and finds the current quest
    // again (tests of bad rows).
    void UseTable(const std::vector<const QuestSData*>& table);

    void OnADVideoComplete(void* sender, const EventArgs* args);
    void OnMergeHouse(void* sender, const MergeHouseArg* args);
    void OnOpenHouse(void* sender, const OpenHouseArgs* args);
    void OnBuyHouse(void* sender, const EventArgs* args);

  private:
    QuestManager();
    // With a stored id of 0 or less, the first row (its id stored); else the row of the stored
    // id; when no row has it, the row of id 1; nullptr when there is none of these.
    void FindCurrentQuest();
    [[nodiscard]] const QuestSData* RowOf(std::int32_t id) const;

    std::vector<const QuestSData*> rows_;
    const QuestSData* currentAcceptQuest_ = nullptr;
    std::vector<EventConnection> connections_;
};

}  // namespace wumble
