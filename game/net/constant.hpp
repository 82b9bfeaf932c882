#pragma once

#include <string>

namespace wumble {

// Game-wide flags read by many features.
struct Constant {
    // True for an organic player: the Android side has not marked the player as
    // campaign-attributed ("KEY_NON_ORGANIC_CAMPAINUSER" is 0 or absent).
    [[nodiscard]] static bool IsOrganicCampainUser();
    // The game server's host for the chosen region.
    [[nodiscard]] static std::string server();
};

}  // namespace wumble
