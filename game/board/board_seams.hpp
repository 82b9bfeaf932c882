#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace wumble {

class CityManager;

// Analytics parameters: name → text value.
using AnalyticsParams = std::map<std::string, std::string, std::less<>>;

// Calls from the board (pieces, slots, spawner, level progress) into features that live in other
// folders or later issues. Each member is named after its owner and the operation the owner names,
// and its default answers what the owner answers while it does not exist: nothing is done, no
// boost is active, the tutorial is not due, experiments give their fixed answers, a rewarded video
// is not available. Owners install their functions at start-up (BoardSeams::Instance()); the main
// scene installs those it can serve.
struct BoardSeams {
    // Coin ledger. Every coin income of the board goes through AddCoins.
    struct {
        std::function<void(std::int64_t)> AddCoins = [](std::int64_t) {};
        // The short coin format ("1.00K"); until the ledger installs it, the plain decimal text.
        std::function<std::string(std::int64_t)> GetSuffix = [](std::int64_t n) {
            return std::to_string(n);
        };
    } CurrencyManager;

    // Timed boosts.
    struct {
        std::function<bool()> HasBetterBoxBuff = [] { return false; };
        std::function<bool()> HasFasterBoxBuff = [] { return false; };
    } BuffManager;
    struct {
        std::function<bool()> IsDoubleCoin = [] { return false; };
    } DoubleIncome;
    // Permanent boosts by BuffType (Increace 0, Mystery 1, DoubleCrit 2): the sum of effects.
    struct {
        std::function<float(std::int32_t)> GetBuffbyType = [](std::int32_t) { return 0.0f; };
    } NewBuffManager;

    // Analytics front. Record sends nothing (name-only events); RecordEvent sends the event.
    struct {
        std::function<void(std::string_view)> Record = [](std::string_view) {};
        std::function<void(std::string_view, const AnalyticsParams&)> RecordEvent =
            [](std::string_view, const AnalyticsParams&) {};
        std::function<void(std::string_view)> AdjustRecord = [](std::string_view) {};
    } UsageAnalytics;
    // The configured attribution token of a merge; empty: none is sent.
    struct {
        std::function<std::string_view()> merge = [] { return std::string_view{}; };
    } UsageConst;

    // Tutorial: not due, not running, no step.
    struct {
        std::function<bool()> ShouldTutorial = [] { return false; };
        std::function<bool()> isInTutorial = [] { return false; };
        std::function<std::int32_t()> index = [] { return -1; };
        std::function<void()> Next = [] {};
    } TutorialNewManager;

    // Fortune creature: inactive.
    struct {
        std::function<bool()> IsFortuneDogActive = [] { return false; };
        std::function<std::int32_t()> GenerateFortuneDog = [] { return 0; };
    } FortuneDogHelper;

    // Experiments, with their fixed answers.
    struct {
        // The rebuild experiment's state is refreshed on a city change and a rebuild discovery.
        std::function<void()> RefreshRebuildExp = [] {};
        std::function<bool()> IsMoreSlotTipsExp = [] { return false; };
        std::function<std::int32_t()> GetNoSlotTipType = [] { return 3; };
    } ABTestHelper;

    // Launch page: whether it has ended (Constant.IsLaunchPageEnd).
    struct {
        std::function<bool()> IsLaunchPageEnd = [] { return false; };
    } Constant;

    // Dialog queue notices. ShowNotice(title, content): content may be empty.
    struct {
        std::function<void(std::string_view, std::string_view)> ShowNotice =
            [](std::string_view, std::string_view) {};
        std::function<void(std::string_view, std::string_view)> ShowShortNotice =
            [](std::string_view, std::string_view) {};
    } GBUIManager;

    // Screens of the router. ShowNoSlotTip is empty until installed: the board then runs its own
    // no-slot tip (LevelProgress::ShowNoSlotTip).
    struct {
        std::function<void()> ShowNoSlotTip;
    } RouterManager;

    // Rewarded video: (placement, reward, fail). Without an ad manager no video is ready.
    struct {
        std::function<void(std::string_view, std::function<void()>, std::function<void()>)>
            ShowRewardedAD =
                [](std::string_view, std::function<void()>, std::function<void()> fail) {
                    if (fail) {
                        fail();
                    }
                };
    } Ads;

    // The puzzle-or-raffle dialog in its puzzle form.
    struct {
        std::function<void()> ShowPuzzle = [] {};
    } PuzzleOrRaffleUI;

    // Sounds by name: "prize" (a merge, an opened gift), "click_box" (a tapped box), "new_box" (a
    // box placed), "coin" (a production), "spawn" (the box button).
    struct {
        std::function<void(std::string_view)> PlaySound = [](std::string_view) {};
    } SoundManager;

    // The process's seams.
    static BoardSeams& Instance();
};

// The city manager the board works on: the process's one unless a test set another.
[[nodiscard]] CityManager& BoardCity();
void UseBoardCity(CityManager* manager);

}  // namespace wumble
