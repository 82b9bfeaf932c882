/*
 * Adds the boosts to the console's state through a registered provider. Timed boosts are read from
 * the current BuffManager and permanent ones from NewBuffManager, both at the moment the provider
 * is called.
 */
#include "game/economy/boosts_module.hpp"

#include "engine/console/command_registry.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/economy/new_buff_manager.hpp"
#include "game/services/game_context.hpp"

namespace wumble {

void AddBoostsState(nlohmann::ordered_json& state) {
    const BuffManager* boosts = BuffManager::Instance;
    // BuffManager::Instance is null before its Awake and after its OnDestroy; the timed boosts
    // then read 0, so the "boosts" member keeps the same shape.
    const auto left = [boosts](BuffManager::Kind kind) -> std::int64_t {
        return boosts != nullptr ? boosts->SecondsLeft(kind) : 0;
    };
    NewBuffManager& permanent = NewBuffManager::Instance();
    state["boosts"] = {
        {"doubleIncome", left(BuffManager::Kind::DoubleIncome)},
        {"betterBox", left(BuffManager::Kind::BetterBox)},
        {"fasterBox", left(BuffManager::Kind::FasterBox)},
        {"autoMerge", left(BuffManager::Kind::AutoMerge)},
        {"permanent",
         {{"Increace", permanent.GetBuffbyType(BuffType::Increace)},
          {"Mystery", permanent.GetBuffbyType(BuffType::Mystery)},
          {"DoubleCrit", permanent.GetBuffbyType(BuffType::DoubleCrit)}}},
    };
}

void InstallBoosts(GameContext& context) {
    context.commands().AddStateProvider(AddBoostsState, {"boosts"});
}

}  // namespace wumble
