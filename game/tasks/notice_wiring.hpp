#pragma once

namespace wumble {

// Connects the notice dialog, the router and the red dots to the board and the city at start-up:
// the board's notices (level-up, the extra-slot video failure, the full board) open NoticeUI, its
// no-slot tip is the router's, the router reads the board's slots and experiment, and the red dots
// read the board's free slots, the city's news and discoverRebuild, and the double-income state
// and analytics that the board's seams carry. The scene still registers the "NoticeUI" template
// (RegisterNoticeUITemplate).
void InstallNoticeSeams();

}  // namespace wumble
