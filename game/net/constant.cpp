/*
 * Answers from a saved flag whether the player is organic, and forwards the server host from
 * constant::server().
 */
#include "game/net/constant.hpp"

#include "engine/prefs/pref_store.hpp"
#include "game/net/server_locator.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

bool Constant::IsOrganicCampainUser() {
    return engine::Prefs().GetInt(prefkeys::KEY_NON_ORGANIC_CAMPAINUSER, 0) == 0;
}

std::string Constant::server() {
    return constant::server();
}

}  // namespace wumble
