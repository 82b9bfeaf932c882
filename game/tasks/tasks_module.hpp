#pragma once

namespace wumble {

class GameContext;

// The tasks folder's entry point: the notice dialog as the Notices service (the board's
// level-up, full-board and video-failure notices, the router's short notice; a level-up is good
// news, the others are not) and the "NoticeUI" template.
void InstallTasks(GameContext& context);

}  // namespace wumble
