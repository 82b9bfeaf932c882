#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace wumble {

// Calls from the city state and its start-up hooks into features that live in other folders.
// Each member is named after the owner and the operation the owner names, and answers what the
// owner answers while it does not exist yet: nothing is done, counts are 0, experiments give their
// defaults. The owners install their functions at start-up (CitySeams::Instance()).
struct CitySeams {
    // Board slots: free enabled slots that hold nothing.
    struct {
        std::function<std::int32_t()> GetFreeItemSlotCount = [] { return 0; };
    } MergeManager;

    // House spawner: the spawn interval in seconds (a scene setting).
    struct {
        std::function<float()> timeToSpawnNewChest = [] { return 0.0f; };
    } HouseSpawner;

    // Level progress: the extra slots bought by ad go back to none.
    struct {
        std::function<void()> ResetADLevelWhenRebuild = [] {};
    } LevelProgress;

    // Experiments.
    struct {
        std::function<bool()> IsCitySwitchExp = [] { return false; };
    } ABTestHelper;

    // City switcher: whether switching is allowed yet (its static flag, false until set).
    struct {
        std::function<bool()> CanSwitchCity = [] { return false; };
    } CityChangeUI;
    struct {
        std::function<std::int32_t()> GetGiftBoxStrategy = [] { return 1; };
    } ABTestManager;

    // Coin ledger: the current city's coins go to 0.
    struct {
        std::function<void()> ResetCoins = [] {};
    } CurrencyManager;

    // Shop.
    struct {
        std::function<void()> Init = [] {};
        std::function<void()> Rebuild = [] {};
    } ShopManager;

    // Boosts: all end times to now.
    struct {
        std::function<void()> ResetBuffWhenRebuild = [] {};
    } BuffManager;

    struct {
        std::function<void()> ResetAchi = [] {};
    } AchievementManager;

    struct {
        std::function<void()> ResetQuest = [] {};
    } QuestManager;

    // Daily tasks.
    struct {
        std::function<void()> Init = [] {};
        std::function<void()> ResetTaskWhenRebuild = [] {};
    } TaskManager;

    // Tutorial: decides on the first start whether the merge tutorial is due.
    struct {
        std::function<void()> TutorialInit = [] {};
    } TutorialNewManager;

    // Android bridge: fetches the player's token and stores it as "DeviceInfo".
    struct {
        std::function<void()> InitDeviceInfo = [] {};
    } AppUtility;

    // Analytics front.
    struct {
        std::function<void(std::string_view eventName)> RecordEvent = [](std::string_view) {};
        std::function<void(std::string_view token)> AdjustRecord = [](std::string_view) {};
    } UsageAnalytics;

    // The configured attribution token sent at every launch (six letters and digits); empty:
    // none is sent.
    struct {
        std::function<std::string_view()> launch = [] { return std::string_view{}; };
    } UsageConst;

    // Engine input: multi-touch on or off.
    struct {
        std::function<void(bool)> multiTouchEnabled = [](bool) {};
    } Input;

    // The process's seams.
    static CitySeams& Instance();
};

}  // namespace wumble
