#pragma once

#include "game/services/tasks.hpp"
#include "game/tasks/task_manager.hpp"

namespace wumble {

// The Tasks service of a run: the daily tasks (its TaskManager), the achievements and the
// quests. The tasks folder's entry point installs one for the run.
class TasksProvider final : public Tasks {
  public:
    // TaskManager::Init.
    void Init() override;
    void ResetTaskWhenRebuild() override;
    bool ShouldShowRedDot() override;

    // The achievements and the quests (achievement_provider.cpp).
    void ResetAchi() override;
    bool AchievementRedDot() override;
    void ResetQuest() override;

    [[nodiscard]] TaskManager& daily() { return daily_; }

  private:
    TaskManager daily_;
};

}  // namespace wumble
