#pragma once

namespace wumble {

class GameContext;

// The debug folder's entry point: the console's `save` and `bot` commands.
//
//   save export FILE   writes the store as a save document (see save_transfer.hpp) after the
//                      board's pending changes reached it;
//                      {"ok":true,"keys":N,"file":"…"}
//   save import FILE   checks FILE; when it is good, the run ends as `quit` does (the game's
//                      last save happens first), the store is replaced by the save with the
//                      previous keys kept in a backup document in the data folder, and the
//                      game goes on without storage until it has ended, so nothing the ending
//                      game writes reaches the imported store. The next start plays the import.
//                      {"ok":true,"keys":N,"backup":"…"}
//   bot play S [SETTING=VALUE …]
//                      the run's bot (bot.hpp) plays S seconds of game time (at most a week)
//                      with the settings of bot_policy.hpp (act, video, buy, shop) and answers
//                      its summary; a bad number or setting answers why and plays nothing.
//   bot log FILE       writes the bot's lines, one per game minute it played in this run.
//                      {"ok":true,"lines":N,"file":"…"}
void InstallDebug(GameContext& context);

}  // namespace wumble
