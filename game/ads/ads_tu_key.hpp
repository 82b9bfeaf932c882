/*
 * Names the places in the game that offer an ad and maps such a name to the ad unit that serves
 * it. A feature passes one of the constants as the scene; the ad manager turns it into a unit
 * through the two functions, then uses the unit for the readiness check, the load and the show,
 * while the scene itself travels on to analytics and the SDK.
 */
#pragma once

#include <string>
#include <string_view>

#include "game/ads/ad_unit_strategy.hpp"

namespace wumble::ads {

// The catalogue of placements: the scene names that name each ad in analytics and towards the
// ad SDK. "_R" ends a rewarded video's scene, "_F" a full-screen interstitial's.
struct AdsTuKey {
    // Each constant's text equals its identifier. The text is what leaves the game, so changing it
    // changes the name that reports are grouped under.
    static constexpr std::string_view orchel_enter_F = "orchel_enter_F";
    static constexpr std::string_view orchel_offline_double_R = "orchel_offline_double_R";
    static constexpr std::string_view orchel_ballon_R = "orchel_ballon_R";
    static constexpr std::string_view orchel_unlock_R = "orchel_unlock_R";
    static constexpr std::string_view orchel_double_R = "orchel_double_R";
    static constexpr std::string_view orchel_auto_merge_R = "orchel_auto_merge_R";
    static constexpr std::string_view orchel_new_kennel_R = "orchel_new_kennel_R";
    static constexpr std::string_view orchel_upgrade_level_R = "orchel_upgrade_level_R";
    static constexpr std::string_view orchel_main_buy_p_R = "orchel_main_buy_p_R";
    static constexpr std::string_view orchel_spin_again_R = "orchel_spin_again_R";
    static constexpr std::string_view orchel_spin_chance_R = "orchel_spin_chance_R";
    static constexpr std::string_view orchel_spin_watch_R = "orchel_spin_watch_R";
    static constexpr std::string_view orchel_merge_cash_claim_F = "orchel_merge_cash_claim_F";
    static constexpr std::string_view orchel_free_code_R = "orchel_free_code_R";
    static constexpr std::string_view orchel_guide_puzzle_R = "orchel_guide_puzzle_R";
    static constexpr std::string_view orchel_popup_close_F = "orchel_popup_close_F";
    static constexpr std::string_view orchel_center_ball_R = "orchel_center_ball_R";
    static constexpr std::string_view orchel_dailytask_double_claim_R =
        "orchel_dailytask_double_claim_R";
    static constexpr std::string_view orchel_achieve_double_claim_R =
        "orchel_achieve_double_claim_R";
    static constexpr std::string_view orchel_center_spins_R = "orchel_center_spins_R";
    static constexpr std::string_view vantle_center_reward_R = "vantle_center_reward_R";
    static constexpr std::string_view wumble_back_F = "wumble_back_F";

    // The unit of a scene: every scene uses the default units (logged for rewarded scenes).
    [[nodiscard]] static std::string RewardedAdUnitId(std::string_view scene) {
        // The strategy manager makes the choice. The ad manager preloads only the default units at
        // start, so a scene given a unit of its own would find nothing loaded on its first
        // request.
        return AdUnitStrategyManager::Instance().getRewardedAdUnitId(scene);
    }
    [[nodiscard]] static std::string InterstitiaAdUnitId(std::string_view scene) {
        // Asked on every show request, including those that turn out to have no ad ready.
        return AdUnitStrategyManager::Instance().getInterstitialAdUnitId(scene);
    }
};

}  // namespace wumble::ads
