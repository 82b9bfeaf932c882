#pragma once

#include <nlohmann/json.hpp>

namespace wumble {

class GameContext;

// The tasks folder's entry point: the notice dialog as the Notices service (the board's
// level-up, full-board and video-failure notices, the router's short notice; a level-up is good
// news, the others are not) and the "NoticeUI" template; the run's TasksProvider as the Tasks
// service; the `state` member "tasks".
void InstallTasks(GameContext& context);

// state["tasks"]: the daily tasks in table order, [{"id", "progress", "target", "claimed"}], as
// the store holds them now (no day check runs); [] before the tasks started.
void AddTasksState(nlohmann::ordered_json& state);

}  // namespace wumble
