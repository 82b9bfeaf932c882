#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace wumble {

// Calls from the UI frame (router, dialog queue) into features that live in other folders or
// later issues. Each member is named after its owner and the operation the owner names. Members
// that open a screen are empty until the screen's owner installs them; the router then shows the
// screen object it references, if any. The others answer what the game sees while the owner does
// not exist: nothing is recorded, experiments give their fixed answers, no slot can be bought.
struct UISeams {
    // Analytics front. Record sends nothing (name-only events); RecordEvent sends the event.
    struct {
        std::function<void(std::string_view)> Record = [](std::string_view) {};
        std::function<void(std::string_view)> RecordEvent = [](std::string_view) {};
    } UsageAnalytics;

    // Experiments, with their fixed answers.
    struct {
        std::function<bool()> IsNewAutoMergeUI = [] { return false; };
        std::function<std::int32_t()> GetNoSlotTipType = [] { return 3; };
    } ABTestHelper;

    // Level progress: enabled board slots and the slot that can be unlocked by video (none when
    // no such slot exists).
    struct {
        std::function<std::int32_t()> GetActiveSlotCount = [] { return 25; };
        std::function<std::optional<std::int32_t>()> GetAdSlotIndex = [] {
            return std::optional<std::int32_t>{};
        };
    } LevelProgress;

    // The shared notice dialog: the short notice (content, title, isPositive).
    struct {
        std::function<void(std::string_view, std::string_view, bool)> OpenShortNotice =
            [](std::string_view, std::string_view, bool) {};
    } NoticeUI;

    // Screens built by later issues. Empty: the router shows the referenced object.
    struct {
        std::function<void()> OpenTask;
        std::function<void()> OpenAchi;
        // The faster-box dialog: not counting down, not from a gift.
        std::function<void()> ShowCrazyModeTip;
        std::function<void()> ShowDebugUI;
        std::function<void()> openPrizeCenter;
        std::function<void(std::int32_t)> openPuzzleOrRaffleDialog;
        std::function<void(std::int32_t)> openRewardPuzzleDialog;
        std::function<void(std::int64_t, std::int32_t)> ShowDoubleRewardUI;
    } Screens;

    // Web pages of the web view.
    struct {
        std::function<void()> OpenZeroMoneyUrl = [] {};
        std::function<void(std::string_view)> OpenAmazonSignUrl = [](std::string_view) {};
        std::function<void()> OpenFortuneDogUrl = [] {};
    } WebView;

    // The system: opens an address with the system's handler (mail, browser).
    struct {
        std::function<void(std::string_view)> OpenURL = [](std::string_view) {};
    } Application;

    // The process's seams.
    static UISeams& Instance();
};

}  // namespace wumble
