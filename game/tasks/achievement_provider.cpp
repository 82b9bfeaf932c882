#include "game/tasks/tasks_provider.hpp"

// The Tasks service's achievements and quests. Until they exist they answer as the null service
// does: nothing to reset, no red dot.
namespace wumble {

void TasksProvider::ResetAchi() {}

bool TasksProvider::AchievementRedDot() {
    return false;
}

void TasksProvider::ResetQuest() {}

}  // namespace wumble
