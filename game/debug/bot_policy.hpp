#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    // `shop`: seconds of game time between two visits of the shop page (> 0).
    double shopEvery = 30.0;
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
    bool offlineShown = false;
    // The shop page is open (it covers the board).
    bool shopShown = false;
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
        Wait,           // nothing to do now
        CloseAd,        // the ad's close button
        ClaimOffline,   // the offline window's claim
        DoubleOffline,  // the offline window's video double
        CloseDialog,    // the open dialog's close or confirm button
        CloseShop,      // the open shop page's close button
        OpenBox,        // tap the box in `from`
        Merge,          // drag `from` onto `to`
        QuickBuy,       // the quick-buy button's coin offer
        QuickBuyVideo,  // the quick-buy button's video offer
        VisitShop,      // the shop page: the dearest row the coins pay for
        Sell,           // drag `from` onto the trash
    };
    Kind kind = Kind::Wait;
    std::int32_t from = -1;
    std::int32_t to = -1;

    friend bool operator==(const BotMove&, const BotMove&) = default;
};

[[nodiscard]] std::string_view MoveName(BotMove::Kind kind);

// The bot's memory between moves: when it last watched a video and visited the shop.
class BotPolicy {
  public:
    explicit BotPolicy(BotSettings settings) : settings_(settings) {}

    // The move for `view` at game time `now`, in this order: an ad's close, the offline window,
    // an open dialog, the shop page left open (a dialog it raised took the tap of its close), a
    // box, the highest equal pair (the later slot onto the earlier), a
    // purchase into a free slot, the lowest piece sold when the board is full and nothing
    // merges. A video or shop move counts as taken once answered.
    [[nodiscard]] BotMove Next(const BoardView& view, double now);

    [[nodiscard]] const BotSettings& settings() const { return settings_; }

  private:
    [[nodiscard]] bool VideoDue(double now) const;

    BotSettings settings_;
    std::optional<double> lastVideo_;
    std::optional<double> lastShop_;
};

}  // namespace wumble::debug
