#include "game/tasks/achievement_manager.hpp"
#include "game/tasks/quest_manager.hpp"
#include "game/tasks/tasks_provider.hpp"

// The Tasks service's achievements and quests: the run's managers answer.
namespace wumble {

void TasksProvider::ResetAchi() {
    AchievementManager::Instance().ResetAchi();
}

bool TasksProvider::AchievementRedDot() {
    return AchievementManager::Instance().shouldDisplayRedDot();
}

void TasksProvider::ResetQuest() {
    QuestManager::Instance().ResetQuest();
}

}  // namespace wumble
