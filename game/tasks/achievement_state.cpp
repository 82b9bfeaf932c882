/*
 * Ties the achievement and quest managers to the life of one run and reports both in the console's
 * state. InstallAchievementsAndQuests hands the context an object that prepares the quest manager
 * at once and destroys both managers at the end, then registers the two functions that fill in the
 * JSON. Those functions read the managers afresh at each call and keep nothing between calls.
 */
#include "game/tasks/achievement_state.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/console/command_registry.hpp"
#include "game/services/game_context.hpp"
#include "game/tasks/achievement_manager.hpp"
#include "game/tasks/achievement_ui.hpp"
#include "game/tasks/quest_manager.hpp"
#include "game/tasks/quest_ui.hpp"

namespace wumble {

namespace {

// The pages' coin bases start at 0 with the run, and the managers are dropped when it ends, so a
// later run (a test's) starts from its own store.
class ManagersForTheRun {
  public:
    ManagersForTheRun() {
        // These are static members that outlive any page, so a value from an earlier run would
        // otherwise carry over.
        AchievementUI::increase = 0;
        QuestUI::increase = 0;
        // Only the quest manager is started here; the achievement manager is made when Instance is
        // first asked for it.
        QuestManager::Instance().Init();
    }
    ~ManagersForTheRun() {
        QuestManager::DestroyInstance();
        AchievementManager::DestroyInstance();
    }
    ManagersForTheRun(const ManagersForTheRun&) = delete;
    ManagersForTheRun& operator=(const ManagersForTheRun&) = delete;
};

}  // namespace

void AddAchievementState(nlohmann::ordered_json& state) {
    std::vector<Achievement> cards = AchievementManager::Instance().GetCurrentAchiList();
    // The same order as AchievementUI::InitUI before it moves clickable coin cards to the top;
    // that move is not reflected here.
    std::stable_sort(cards.begin(), cards.end(), [](const Achievement& a, const Achievement& b) {
        return AchievementManager::Priority(a) < AchievementManager::Priority(b);
    });
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Achievement& card : cards) {
        list.push_back({
            {"kind", AchievementTypeName(card.type())},
            {"tier", card.id},
            {"progress", AchievementManager::GetAchiProgressByType(card.type())},
            {"target", card.row->target},
            {"claimable", AchievementManager::IsClaimable(card)},
        });
    }
    state["achievements"] = std::move(list);
}

void AddQuestState(nlohmann::ordered_json& state) {
    const QuestSData* quest = QuestManager::Instance().CurrentAcceptQuest();
    if (quest == nullptr) {
        // The key is written even without a quest, so a reader finds null rather than a missing
        // entry.
        state["quest"] = nullptr;
        return;
    }
    state["quest"] = {{"id", quest->id}, {"percent", QuestManager::CurrentPercent()}};
}

void InstallAchievementsAndQuests(GameContext& context) {
    context.Keep(std::make_unique<ManagersForTheRun>());
    context.commands().AddStateProvider(AddAchievementState, {"achievements"});
    context.commands().AddStateProvider(AddQuestState, {"quest"});
}

}  // namespace wumble
