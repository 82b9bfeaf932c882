#pragma once

#include <string_view>

namespace wumble {

// Daily tasks, quests and achievements (TaskManager, QuestManager, AchievementManager).
class Tasks {
  public:
    static constexpr std::string_view kName = "Tasks";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Tasks() = default;
    // The daily tasks start.
    virtual void Init() = 0;
    virtual void ResetTaskWhenRebuild() = 0;
    // Whether a daily task waits behind its button.
    virtual bool ShouldShowRedDot() = 0;
    virtual void ResetAchi() = 0;
    // AchievementManager.shouldDisplayRedDot.
    virtual bool AchievementRedDot() = 0;
    virtual void ResetQuest() = 0;

  protected:
    Tasks() = default;
    Tasks(const Tasks&) = default;
    Tasks& operator=(const Tasks&) = default;
};

class Tasks::Null : public Tasks {
  public:
    void Init() override {}
    void ResetTaskWhenRebuild() override {}
    bool ShouldShowRedDot() override { return false; }
    void ResetAchi() override {}
    bool AchievementRedDot() override { return false; }
    void ResetQuest() override {}
};

}  // namespace wumble
