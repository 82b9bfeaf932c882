#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace wumble {

// Calls from the red dots, the notice dialog and the check-in reminder into features that live in
// other folders or later issues. Each member is named after its owner and the operation the owner
// names, and answers what the game sees while the owner does not exist: nothing waits behind a
// button, no boost runs, the experiment gives its fixed answer, nothing is recorded or opened.
// The owners install their functions at start-up (TasksSeams::Instance(); board_wiring.hpp
// installs the board's and the city's).
struct TasksSeams {
    // Experiments: the red-dot switch DIV_RED_DOT (0 turns every red dot off).
    struct {
        std::function<std::int32_t()> DIV_RED_DOT = [] { return 1; };
    } ABTestHelper;

    struct {
        std::function<bool()> ShouldShowRedDot = [] { return false; };
    } TaskManager;
    struct {
        std::function<bool()> shouldDisplayRedDot = [] { return false; };
    } AchievementManager;
    struct {
        std::function<bool()> shouldDisplayRedDot = [] { return false; };
    } ShopManager;

    // Boosts: whether the auto-merge boost and double income are running.
    struct {
        std::function<bool()> IsAutoMerge = [] { return false; };
    } BuffManager;
    struct {
        std::function<bool()> IsDoubleCoin = [] { return false; };
    } DoubleIncome;

    // Board slots: free enabled slots that hold nothing.
    struct {
        std::function<std::int32_t()> GetFreeItemSlotCount = [] { return 1; };
    } MergeManager;

    // City state: a city with news, and the current city's discoverRebuild.
    struct {
        std::function<bool(std::string_view)> shouldShowRedDot = [](std::string_view) {
            return false;
        };
        std::function<std::int32_t()> discoverRebuild = [] { return 1; };
    } CityManager;

    // Analytics front: name-only events (they send nothing).
    struct {
        std::function<void(std::string_view)> Record = [](std::string_view) {};
    } UsageAnalytics;

    // Interstitial pacing: try an interstitial after a dialog closed.
    struct {
        std::function<void()> TryShowAfterDialogClose = [] {};
    } InterAdDelegate;

    // Web view: the phone page with a source ("check").
    struct {
        std::function<void(std::string_view)> OpenPhonePage = [](std::string_view) {};
    } WebView;

    // The process's seams.
    static TasksSeams& Instance();
};

}  // namespace wumble
