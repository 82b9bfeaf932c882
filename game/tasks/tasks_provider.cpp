/*
 * Forwards the daily-task calls of the Tasks service to the TaskManager it owns.
 */
#include "game/tasks/tasks_provider.hpp"

namespace wumble {

void TasksProvider::Init() {
    daily_.Init();
}

void TasksProvider::ResetTaskWhenRebuild() {
    daily_.ResetTaskWhenRebuild();
}

bool TasksProvider::ShouldShowRedDot() {
    return daily_.ShouldShowRedDot();
}

}  // namespace wumble
