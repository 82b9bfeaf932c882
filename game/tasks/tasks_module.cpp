/*
 * Connects the daily tasks and the notice dialog to the rest of the game. InstallTasks registers
 * both as services, and AddTasksState reports the task list to the console straight from
 * TaskManager.
 */
#include "game/tasks/tasks_module.hpp"

#include <memory>
#include <string_view>

#include "engine/console/command_registry.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/services/game_context.hpp"
#include "game/services/notices.hpp"
#include "game/tasks/achievement_state.hpp"
#include "game/tasks/notice_ui.hpp"
#include "game/tasks/tasks_provider.hpp"

namespace wumble {

namespace {

// The board's notices carry no mood; its level-ups are the good news among them.
bool IsGoodNews(std::string_view title) {
    // The match is exact, so any other spelling or case counts as neutral news.
    return title == "Level up!";
}

class NoticeDialogs final : public Notices {
  public:
    void ShowNotice(std::string_view title, std::string_view content) override {
        if (content.empty()) {
            NoticeUI::OpenNoContentNotice(title, {}, IsGoodNews(title));
        } else {
            NoticeUI::OpenNotice(content, title, {}, IsGoodNews(title), false);
        }
    }
    void ShowShortNotice(std::string_view content, std::string_view title) override {
        NoticeUI::OpenShortNotice(content, title, {}, IsGoodNews(title));
    }
    void OpenShortNotice(std::string_view content, std::string_view title,
                         bool isPositive) override {
        // Here the caller states the mood, so the title is not consulted.
        NoticeUI::OpenShortNotice(content, title, {}, isPositive);
    }
};

}  // namespace

void AddTasksState(nlohmann::ordered_json& state) {
    nlohmann::ordered_json tasks = nlohmann::ordered_json::array();
    if (const TaskManager* manager = TaskManager::instance) {
        for (const DailyTask& task : manager->taskSDatas()) {
            tasks.push_back({{"id", task.data->id},
                             {"progress", manager->GetProgressByType(task.type)},
                             {"target", task.data->target},
                             {"claimed", manager->IsTaskGotToday(*task.data)}});
        }
    }
    // Assigned even when no manager exists, so the member is then an empty array and not absent.
    state["tasks"] = std::move(tasks);
}

void InstallTasks(GameContext& context) {
    context.Provide<Notices>(std::make_unique<NoticeDialogs>());
    // The provider holds its TaskManager by value, so this line also creates the manager and sets
    // TaskManager::instance. Its list stays empty until Init runs.
    context.Provide<Tasks>(std::make_unique<TasksProvider>());
    context.commands().AddStateProvider(AddTasksState, {"tasks"});
    RegisterNoticeUITemplate(context.runtime().scene());
    InstallAchievementsAndQuests(context);
}

}  // namespace wumble
