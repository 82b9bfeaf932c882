#pragma once

#include <nlohmann/json.hpp>

namespace wumble {

class GameContext;

// The achievements' and quests' share of the tasks folder's entry point: the quest chain counts
// from the start of the run (its manager made and initialised, both managers dropped when the
// run ends) and the console's `state` gains "achievements" and "quest".
void InstallAchievementsAndQuests(GameContext& context);

// state["achievements"]: one entry per card of the current list in the page's order (the video
// kind last): {"kind": the kind's name, "tier": the tier id, "progress", "target", "claimable":
// target reached and not claimed}.
void AddAchievementState(nlohmann::ordered_json& state);
// state["quest"]: null without a current quest, else {"id", "percent": its stored progress}.
void AddQuestState(nlohmann::ordered_json& state);

}  // namespace wumble
