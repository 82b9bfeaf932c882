#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The bot's choice of its next move, apart from the moves themselves: what a steady player does
// on seeing the screen. Pure: the same view, settings and past answer the same move.
namespace wumble::debug {

// The bot's named settings, given as SETTING=VALUE words.
struct BotSettings {
    // `act`: seconds of game time between two moves (> 0).
    double actEvery = 1.0;
    // `video`: rewarded videos watched per hour of game time at most (0: none). A video is only
    // watched where the game offers one (the offline window's double, a video offer of the
    // quick-buy button), and at least 3600 / video seconds after the last one.
    double videosPerHour = 4.0;
    // `buy`: whether coins buy pieces (1) or not (0).
    bool buys = true;
    // `shop`: seconds of game time at least between two visits of the shop page, and between two
    // of the task page and of the achievement page (> 0).
    double shopEvery = 30.0;
    // `boost`: whether the bot takes boosts (1) or not (0): the TV's free boost while none of
    // its boosts runs, double income by a video while it is off (a video as `video` allows),
    // and the free auto-merge once its cooldown has run out.
    bool boosts = true;
};

// Applies one SETTING=VALUE word; the reason when the word names no setting or its value is out
// of range (the settings stay as they were then).
[[nodiscard]] std::optional<std::string> ApplySetting(BotSettings& settings, std::string_view word);

// What the bot sees: the members of the console's `state` it plays by.
struct BoardView {
    struct Slot {
        std::int32_t index = 0;
        bool enabled = false;
        bool hasPiece = false;
        std::int32_t id = 0;
        std::int32_t level = 0;
        bool unpacked = false;
    };
    std::vector<Slot> slots;
    std::int64_t coins = 0;
    // The quick-buy button's offer: "coin", "free", "unlock" or "none", and its coin price.
    std::string quickBuyKind = "none";
    std::int64_t quickBuyPrice = 0;
    // The shop page's rows: the level of the first (the spawn level), and the level of the
    // dearest one sold for coins that the coins pay for (0: none).
    std::int32_t shopFirstLevel = 0;
    std::int32_t shopPaidLevel = 0;
    bool offlineShown = false;
    // The shop page is open (it covers the board).
    bool shopShown = false;
    // Seconds left of each timed boost (0: off).
    std::int64_t doubleIncomeLeft = 0;
    std::int64_t betterBoxLeft = 0;
    std::int64_t fasterBoxLeft = 0;
    std::int64_t autoMergeLeft = 0;
    // The screens open over the board, the top one first (DoubleIncome, autoMergeDialog,
    // FasterBox, BetterBox, TaskUI, DoubleRewardUI, QuestUI, AchievementUI,
    // ADUpgradeSlotDialog).
    std::vector<std::string> screens;
    // The home buttons whose red dot shows (OpenTask, OpenAchi, OpenShop).
    std::vector<std::string> dots;
    // The TV is shown; the free auto-merge is ready.
    bool tvShown = false;
    bool autoMergeFree = false;
    // The daily tasks done and not yet claimed, by id, in the table's order (read only when
    // `state` was asked for its tasks).
    std::vector<std::int32_t> claimableTasks;
    // The achievement tiers that can be claimed, as "kind/tier" (read only when `state` was asked
    // for its achievements).
    std::vector<std::string> claimableAchievements;
    // A rewarded or interstitial ad on screen, and whether its countdown ended.
    bool adShowing = false;
    bool adClosable = false;
    // The queued dialog on top, when one is open.
    std::optional<std::string> dialog;
};

// Reads the view from the console's `state`; members that are missing read as nothing shown.
[[nodiscard]] BoardView ViewOfState(const nlohmann::ordered_json& state);

struct BotMove {
    enum class Kind {
        Wait,              // nothing to do now
        CloseAd,           // the ad's close button
        ClaimOffline,      // the offline window's claim
        DoubleOffline,     // the offline window's video double
        CloseDialog,       // the open dialog's close or confirm button
        CloseShop,         // the open shop page's close button
        CloseScreen,       // the close button of the top screen open over the board
        TapTv,             // the TV's free boost
        DoubleIncome,      // double income by a video, from its dialog
        FreeAutoMerge,     // the free auto-merge, from its dialog
        ClaimTask,         // the task page: the claim button of a done task (`from`, when known)
        ClaimAchievement,  // the achievement page: the claim button of the top claimable card
        OpenBox,           // tap the box in `from`
        Merge,             // drag `from` onto `to`
        QuickBuy,          // the quick-buy button's coin offer
        QuickBuyVideo,     // the quick-buy button's video offer
        VisitShop,         // the shop page: the dearest row the coins pay for
        Sell,              // drag `from` onto the trash
    };
    Kind kind = Kind::Wait;
    std::int32_t from = -1;
    std::int32_t to = -1;

    friend bool operator==(const BotMove&, const BotMove&) = default;
};

[[nodiscard]] std::string_view MoveName(BotMove::Kind kind);

// The bot's memory between moves: when it last watched a video and visited the shop, the task and
// the achievement page, and which pairs did not merge.
class BotPolicy {
  public:
    explicit BotPolicy(BotSettings settings) : settings_(settings) {}

    // The move for `view` at game time `now`, in this order: an ad's close, the offline window,
    // an open dialog, the shop page left open (a dialog it raised took the tap of its close), a
    // screen over the board (the top one), a box, the highest equal pair (the later slot onto the
    // earlier; not one that stayed apart lately), a done task's claim and an achievement's claim
    // (the page's button shows its red dot, or the view holds a done task or a claimable tier), a
    // boost (the TV, double income, the free auto-merge), a purchase into a free slot, the lowest
    // piece sold when the board is full and nothing merges. A purchase is the quick-buy's coin
    // offer when the coins pay it, else its video offer when a video is due, else a visit of the
    // shop page when the page sells for coins a row above its first (the boxes bring pieces of the
    // spawn level for nothing) that the coins pay for: the quick-buy's offer is out of their reach
    // or not for coins then, so the page gives what the quick-buy would not. A video, shop, task or
    // achievement move counts as taken once answered; each page is visited at most every `shop`
    // seconds.
    [[nodiscard]] BotMove Next(const BoardView& view, double now);

    [[nodiscard]] const BotSettings& settings() const { return settings_; }

    // A pair of `id` was dragged together at `now` and stayed apart (the ladder's top merges no
    // further): its pairs are passed by for kUnmergedPause seconds, then tried again.
    void NoteUnmerged(std::int32_t id, double now);
    static constexpr double kUnmergedPause = 600.0;

  private:
    [[nodiscard]] bool VideoDue(double now) const;
    // A page last visited at `last` may be visited again at `now`.
    [[nodiscard]] bool Due(const std::optional<double>& last, double now) const;

    BotSettings settings_;
    std::optional<double> lastVideo_;
    std::optional<double> lastShop_;
    std::optional<double> lastTasks_;
    std::optional<double> lastAchievements_;
    // Ids whose pairs did not merge, with the time until which they are passed by.
    std::vector<std::pair<std::int32_t, double>> unmerged_;
};

}  // namespace wumble::debug
