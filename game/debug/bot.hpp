#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.hpp"
#include "game/debug/bot_policy.hpp"

namespace engine {
class GameObject;
class Runtime;
namespace console {
class CommandRegistry;
}
}  // namespace engine

namespace wumble::debug {

// What the bot did so far in a run.
struct BotCounts {
    std::int64_t moves = 0;
    std::int64_t boxes = 0;
    std::int64_t merges = 0;
    std::int64_t purchases = 0;
    std::int64_t sales = 0;
    std::int64_t videos = 0;
    // Boosts started: TV taps, free auto-merges and double-income videos asked for.
    std::int64_t boosts = 0;
    // Daily tasks and achievement tiers claimed on their pages.
    std::int64_t claims = 0;
};

// The bot: sees the game through the console's `state` (only the members it plays by, before
// each move) and plays through the scripted pointer
// on the real objects (taps on named controls, drags between slots), as a player would. It
// steps the runtime's virtual frames itself, so it plays only where the script console does.
class Bot {
  public:
    Bot(engine::Runtime& runtime, const engine::console::CommandRegistry& commands)
        : runtime_(runtime), commands_(commands) {}

    // Plays `seconds` of game time with `settings` (the policy's memory starts afresh), then
    // answers a summary: the seconds played, the counts of this play, and the coins, income,
    // level and discovery at its end.
    nlohmann::ordered_json Play(double seconds, const BotSettings& settings);

    // One line per game minute passed while the bot played in this run (every play adds to
    // them): the minute, coins, income, cash, level, xp, discover, spawnLevel, the run's counts
    // so far (boxes, merges, purchases, sales, videos, boosts, claims), and the coins by where they
    // came from and went to (coinsSpent, coinsFromSales, coinsFromOffline, coinsEarned: the rest of
    // the change since the first play).
    [[nodiscard]] const std::vector<nlohmann::ordered_json>& minutes() const { return minutes_; }

    // Writes minutes() as JSON lines; false with the reason when the file cannot be written.
    [[nodiscard]] bool WriteLog(const std::filesystem::path& file, std::string& why) const;

  private:
    void Make(const BotMove& move, const BoardView& view);
    // Opens the shop page, scrolls it towards the row `view` says the coins pay for, taps the
    // coin button of the dearest row above the first that shows and takes taps, closes the page.
    void VisitShop(const BoardView& view);
    // The coin button of the dearest row above level `above` that shows inside `list`'s window
    // and takes taps, else nullptr.
    [[nodiscard]] const engine::GameObject* ReachableCoinRow(engine::GameObject& list,
                                                             std::int32_t above) const;
    // A finger pressed at `from`, moved to `to` in even steps (a frame each), held there
    // `holdFrames` frames and lifted; the lift's frame included.
    void Swipe(engine::Vec2 from, engine::Vec2 to, int holdFrames);
    // Drags `list`'s content up by `distance` (at most the window's height) through the pointer.
    void DragList(const engine::GameObject& list, float distance);
    // Opens the task page, taps the claim button of the first done task it shows (scrolling the
    // list once when it shows none), closes the page.
    void ClaimTask();
    // Opens the achievement page, taps the claim button of the top card that offers one inside
    // the list, closes the page.
    void ClaimAchievement();
    // The claim button of the first task of `view` that shows inside the task list (its id in
    // `id`), else nullptr.
    [[nodiscard]] const engine::GameObject* ReachableClaim(const BoardView& view,
                                                           std::int32_t& id) const;
    // Drags the task list up by its height through the pointer.
    void ScrollTaskList();
    // The one object `path` names (a path as the console's find takes it); else nullptr.
    [[nodiscard]] engine::GameObject* FindOne(const std::string& path) const;
    // Presses and releases at the object's centre, a frame each; false when it is not shown.
    bool Tap(const std::string& path);
    bool Tap(const engine::GameObject& object);
    void Frames(int count);
    void Record(const nlohmann::ordered_json& state);
    // Notes the coins a purchase took, or a sale or an offline claim brought (`before`: the
    // coins the move began with).
    void NoteCoins(BotMove::Kind kind, std::int64_t before);
    // The bot's counts with the game's counters read from `state`.
    [[nodiscard]] BotCounts Counts(const nlohmann::ordered_json& state) const;
    // Counts the last box opened or piece sold when `view` shows it happened; tells `policy` of
    // a pair that did not merge.
    void Judge(const BoardView& view, BotPolicy& policy, double now);

    engine::Runtime& runtime_;
    const engine::console::CommandRegistry& commands_;
    // Moves, boxes, sales, videos, boosts and claims counted by the bot; merges and purchases are
    // read from the game.
    BotCounts counts_;
    // The game's counters when the first play began.
    BotCounts base_;
    bool based_ = false;
    std::int64_t startCoins_ = 0;
    struct CoinFlow {
        std::int64_t spent = 0;
        std::int64_t sold = 0;
        std::int64_t offline = 0;
    };
    CoinFlow coins_;
    // A video was asked for: the next ad the bot closes counts as watched.
    bool videoAsked_ = false;
    // The last move whose outcome the next view tells.
    std::optional<BotMove> judged_;
    // The dialog last found without a control that closes it (logged once).
    std::string stuckDialog_;
    std::vector<nlohmann::ordered_json> minutes_;
    std::int64_t nextMinute_ = 1;
};

}  // namespace wumble::debug
