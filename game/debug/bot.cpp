#include "game/debug/bot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/console/command_registry.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/selectable.hpp"
#include "game/scene/scene_console.hpp"
#include "game/scene/scene_settings.hpp"

namespace wumble::debug {

namespace {

using nlohmann::ordered_json;

// A float frame time of 1/60 accumulates slightly above the exact sum; the tolerance only
// absorbs rounding, never a whole frame.
constexpr double kTolerance = 1e-7;
// Frames the shop page takes to open or close before its rows are where a finger finds them.
constexpr int kPageFrames = 30;
// A drag that scrolls the task list: its steps and how far inside the list's edges it runs.
constexpr int kScrollSteps = 8;
constexpr float kScrollInset = 20.0f;
// A drag of the shop list holds still this many frames before it lifts (the list's throw decays
// to a standstill meanwhile), then waits for the list to settle; it is tried this many times.
constexpr int kHoldFrames = 10;
constexpr int kScrollSettleFrames = 5;
constexpr int kMaxShopScrolls = 12;
// A shop row is named after its component and level: MonoShopItem_<level>.
constexpr std::string_view kShopRowPrefix = "MonoShopItem_";
// What the bot reads before each move: the members its view is made of.
// The pages' own members (tasks, achievements) are read when their page is visited: the red dots
// of `screens` tell when.
constexpr std::string_view kViewMembers[] = {"coins", "offline", "shop",   "boosts",
                                             "ad",    "slots",   "dialog", "screens"};
constexpr std::string_view kTaskMembers[] = {"tasks"};
constexpr std::string_view kAchievementMembers[] = {"achievements"};
// A card's claim buttons: the coin tier's and the spawn-level tier's.
constexpr std::string_view kAchievementClaims[] = {"rewardBtn", "rewardADBtn"};
// What a minute line is made of.
constexpr std::string_view kMinuteMembers[] = {"coins", "cash", "income", "level", "xp", "city"};
constexpr std::string_view kCoinMembers[] = {"coins"};
// The screens over the board the bot closes, each by its close control (the double reward by
// its take button, shown five seconds after it opened).
struct ScreenClose {
    std::string_view screen;
    const char* control;
};
constexpr ScreenClose kScreenCloses[] = {
    {"DoubleIncome", "DoubleIncome/Hide"},
    {"autoMergeDialog", "autoMergeDialog/CloseBtn"},
    {"FasterBox", "FasterBox/Hide"},
    {"BetterBox", "BetterBox/Hide"},
    {"TaskUI", "TaskUI/Close"},
    {"DoubleRewardUI", "DoubleRewardUI/getBtn"},
    {"QuestUI", "QuestUI/Close"},
    {"AchievementUI", "AchievementUI/Close"},
    {"ADUpgradeSlotDialog", "ADUpgradeSlotDialog/CloseButton"},
};
// Controls that close a dialog, tried in this order under its root.
constexpr std::string_view kDialogButtons[] = {"closeBtn", "Close", "confirmBtn", "ClaimButton"};

double Now() {
    return engine::Time::Instance().time();
}

// The level of the shop row holding `object`, or 0 when it lies in none.
int ShopRowLevel(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o != nullptr; o = o->parent()) {
        const std::string_view name = o->name();
        if (name.starts_with(kShopRowPrefix)) {
            int level = 0;
            const std::string_view digits = name.substr(kShopRowPrefix.size());
            const auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), level);
            return ec == std::errc{} && ptr == digits.data() + digits.size() ? level : 0;
        }
    }
    return 0;
}

std::int64_t CityCount(const ordered_json& state, const char* name) {
    const auto city = state.find("city");
    if (city == state.end() || !city->is_object()) {
        return 0;
    }
    const auto it = city->find(name);
    return it != city->end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

}  // namespace

void Bot::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        runtime_.StepVirtualFrame();
    }
}

engine::GameObject* Bot::FindOne(const std::string& path) const {
    const std::vector<engine::GameObject*> matches = runtime_.scene().FindAll(path);
    return matches.size() == 1 ? matches.front() : nullptr;
}

bool Bot::Tap(const std::string& path) {
    const engine::GameObject* object = FindOne(path);
    return object != nullptr && Tap(*object);
}

bool Bot::Tap(const engine::GameObject& object) {
    if (!object.activeInHierarchy()) {
        return false;
    }
    const engine::Vec2 at = object.transform().WorldCenter();
    runtime_.ScriptPointerDown(at);
    runtime_.StepVirtualFrame();
    runtime_.ScriptPointerUp(at);
    runtime_.StepVirtualFrame();
    return true;
}

void Bot::Make(const BotMove& move, const BoardView& view) {
    using Kind = BotMove::Kind;
    switch (move.kind) {
        case Kind::Wait:
            return;
        case Kind::CloseAd:
            if (Tap("SimulatedAd/Close") && videoAsked_) {
                ++counts_.videos;
                videoAsked_ = false;
            }
            return;
        case Kind::ClaimOffline:
            Tap("OfflineEarning/Hide");
            return;
        case Kind::DoubleOffline:
            videoAsked_ = Tap("OfflineEarning/VideoDoubleIncome");
            return;
        case Kind::CloseDialog:
            for (const std::string_view button : kDialogButtons) {
                if (Tap(*view.dialog + "/" + std::string(button))) {
                    return;
                }
            }
            if (stuckDialog_ != *view.dialog) {
                engine::log::Warn("bot: no control closes the dialog " + *view.dialog +
                                  "; waiting");
                stuckDialog_ = *view.dialog;
            }
            return;
        case Kind::CloseShop:
            if (Tap("MonoShopManager/Close")) {
                Frames(kPageFrames);
            }
            return;
        case Kind::CloseScreen:
            for (const ScreenClose& close : kScreenCloses) {
                if (view.screens.front() == close.screen) {
                    Tap(close.control);
                }
            }
            return;
        case Kind::TapTv:
            if (Tap("TvAd/tvIcon")) {
                ++counts_.boosts;
            }
            return;
        case Kind::DoubleIncome:
            if (Tap("OpenDoubleInCome")) {
                Frames(kPageFrames);
                videoAsked_ = Tap("DoubleIncome/VideoAddTime");
                counts_.boosts += videoAsked_ ? 1 : 0;
            }
            return;
        case Kind::FreeAutoMerge:
            if (Tap("AutoMerge/autoMergeButton")) {
                Frames(kPageFrames);
                counts_.boosts += Tap("autoMergeDialog/btn_autoMergeFree") ? 1 : 0;
            }
            return;
        case Kind::ClaimTask:
            ClaimTask();
            return;
        case Kind::ClaimAchievement:
            ClaimAchievement();
            return;
        case Kind::OpenBox:
            if (scene::TapSlotCommand(runtime_, std::to_string(move.from)).ok) {
                judged_ = move;
            }
            return;
        case Kind::Merge:
            if (scene::DragCommand(runtime_, std::to_string(move.from), std::to_string(move.to))
                    .ok) {
                judged_ = move;
            }
            return;
        case Kind::QuickBuy:
            Tap("QuikShop");
            return;
        case Kind::QuickBuyVideo:
            videoAsked_ = Tap("QuikShop");
            return;
        case Kind::VisitShop:
            VisitShop(view);
            return;
        case Kind::Sell:
            if (scene::DragCommand(runtime_, std::to_string(move.from), "trash").ok) {
                judged_ = move;
            }
            return;
    }
}

const engine::GameObject* Bot::ReachableCoinRow(engine::GameObject& list,
                                                std::int32_t above) const {
    const engine::Rect window = list.transform().WorldRect();
    const engine::GameObject* dearest = nullptr;
    std::int32_t dearestLevel = above;
    list.VisitDepthFirst([&](const engine::GameObject& object) {
        if (object.name() != "CoinGet" || object.IsDestroyed() || !object.activeInHierarchy()) {
            return;
        }
        const std::int32_t level = ShopRowLevel(object);
        const auto* control = object.GetComponent<engine::Button>();
        if (level > dearestLevel && control != nullptr && control->interactable() &&
            window.Contains(object.transform().WorldCenter())) {
            dearest = &object;
            dearestLevel = level;
        }
    });
    return dearest;
}

void Bot::VisitShop(const BoardView& view) {
    if (!Tap("OpenShop")) {
        return;
    }
    Frames(kPageFrames);
    if (engine::GameObject* list = FindOne("MonoShopManager/list")) {
        // The rows run down from the first level; the row the coins pay for may lie below the
        // window, so the list is pushed up towards it until it shows (or the tries run out).
        const std::string wanted = std::string(kShopRowPrefix) + std::to_string(view.shopPaidLevel);
        const engine::GameObject* button = ReachableCoinRow(*list, view.shopFirstLevel);
        for (int i = 0; i < kMaxShopScrolls &&
                        (button == nullptr || ShopRowLevel(*button) < view.shopPaidLevel);
             ++i) {
            const engine::Rect window = list->transform().WorldRect();
            const engine::GameObject* row = nullptr;
            list->VisitDepthFirst([&](const engine::GameObject& object) {
                if (row == nullptr && object.name() == wanted && !object.IsDestroyed()) {
                    row = &object;
                }
            });
            // Where the row's centre lies below the window's (a row the page has not placed yet
            // lies further down); nothing to push when it is there.
            const float below = row != nullptr ? row->transform().WorldCenter().y -
                                                     (window.y + window.height * 0.5f)
                                               : window.height;
            if (below <= 0.0f) {
                break;
            }
            DragList(*list, below);
            button = ReachableCoinRow(*list, view.shopFirstLevel);
        }
        if (button != nullptr) {
            Tap(*button);
        }
    }
    Tap("MonoShopManager/Close");
    Frames(kPageFrames);
}

void Bot::Swipe(engine::Vec2 from, engine::Vec2 to, int holdFrames) {
    runtime_.ScriptPointerDown(from);
    runtime_.StepVirtualFrame();
    for (int step = 1; step <= kScrollSteps; ++step) {
        const float t = static_cast<float>(step) / kScrollSteps;
        runtime_.ScriptPointerMove({from.x, from.y + (to.y - from.y) * t});
        runtime_.StepVirtualFrame();
    }
    Frames(holdFrames);
    runtime_.ScriptPointerUp(to);
    runtime_.StepVirtualFrame();
}

void Bot::DragList(const engine::GameObject& list, float distance) {
    // A finger on the rows' left edge, away from their buttons, pushes the content up by
    // `distance` at most a window's height at a time, then holds still before it lifts so that
    // the list does not coast on.
    const engine::Rect window = list.transform().WorldRect();
    const float reach = std::min(distance, window.height - 2.0f * kScrollInset);
    const engine::Vec2 from{window.x + kScrollInset, window.y + window.height - kScrollInset};
    const engine::Vec2 to{from.x, from.y - reach};
    Swipe(from, to, kHoldFrames);
    Frames(kScrollSettleFrames);
}

void Bot::ClaimAchievement() {
    if (!Tap("OpenAchi")) {
        return;
    }
    Frames(kPageFrames);
    // The claimable cards stand at the top: the first claim button the list shows inside its
    // window (a finger reaches no card scrolled out of it) that takes taps.
    const engine::GameObject* claim = nullptr;
    if (engine::GameObject* list = FindOne("AchievementUI/list")) {
        const engine::Rect window = list->transform().WorldRect();
        list->VisitDepthFirst([&](const engine::GameObject& object) {
            if (claim != nullptr || object.IsDestroyed() || !object.activeInHierarchy() ||
                std::find(std::begin(kAchievementClaims), std::end(kAchievementClaims),
                          object.name()) == std::end(kAchievementClaims)) {
                return;
            }
            const auto* control = object.GetComponent<engine::Button>();
            if (control != nullptr && control->interactable() &&
                window.Contains(object.transform().WorldCenter())) {
                claim = &object;
            }
        });
    }
    if (claim != nullptr) {
        const std::vector<std::string> before =
            ViewOfState(commands_.WriteState(kAchievementMembers)).claimableAchievements;
        Tap(*claim);
        // A claimed tier is no longer claimable; the card may show the next tier, claimable too.
        const std::vector<std::string> after =
            ViewOfState(commands_.WriteState(kAchievementMembers)).claimableAchievements;
        if (std::any_of(before.begin(), before.end(), [&after](const std::string& tier) {
                return std::find(after.begin(), after.end(), tier) == after.end();
            })) {
            ++counts_.claims;
        }
    }
    // A double reward the claim offered may cover the page's close; the next moves close both.
    Tap("AchievementUI/Close");
    Frames(kPageFrames);
}

const engine::GameObject* Bot::ReachableClaim(const BoardView& view, std::int32_t& id) const {
    const engine::GameObject* list = FindOne("TaskUI/list");
    if (list == nullptr) {
        return nullptr;
    }
    const engine::Rect window = list->transform().WorldRect();
    for (const std::int32_t task : view.claimableTasks) {
        const engine::GameObject* button =
            FindOne("TaskItem_" + std::to_string(task) + "/claimButton");
        if (button != nullptr && button->activeInHierarchy() &&
            window.Contains(button->transform().WorldCenter())) {
            id = task;
            return button;
        }
    }
    return nullptr;
}

void Bot::ScrollTaskList() {
    const engine::GameObject* list = FindOne("TaskUI/list");
    if (list == nullptr) {
        return;
    }
    // A finger on the rows' left edge, away from their buttons, pushes the list up by its own
    // height; the list stops at its last row.
    const engine::Rect window = list->transform().WorldRect();
    const engine::Vec2 from{window.x + kScrollInset, window.y + window.height - kScrollInset};
    const engine::Vec2 to{from.x, window.y + kScrollInset};
    Swipe(from, to, 0);
    Frames(kPageFrames);
}

void Bot::ClaimTask() {
    if (!Tap("OpenTask")) {
        return;
    }
    Frames(kPageFrames);
    const BoardView view = ViewOfState(commands_.WriteState(kTaskMembers));
    // The first claimable task whose claim button shows inside the list's window (a finger
    // reaches no row scrolled out of it); when none shows, the list is scrolled down once.
    std::int32_t id = 0;
    const engine::GameObject* button = ReachableClaim(view, id);
    if (button == nullptr) {
        ScrollTaskList();
        button = ReachableClaim(view, id);
    }
    if (button != nullptr) {
        Tap(*button);
        const BoardView after = ViewOfState(commands_.WriteState(kTaskMembers));
        if (std::find(after.claimableTasks.begin(), after.claimableTasks.end(), id) ==
            after.claimableTasks.end()) {
            ++counts_.claims;
        }
    }
    // A double reward the claim offered may cover the page's close; the next moves close both.
    Tap("TaskUI/Close");
    Frames(kPageFrames);
}

void Bot::NoteCoins(BotMove::Kind kind, std::int64_t before) {
    using Kind = BotMove::Kind;
    if (kind != Kind::QuickBuy && kind != Kind::VisitShop && kind != Kind::Sell &&
        kind != Kind::ClaimOffline) {
        return;
    }
    const ordered_json state = commands_.WriteState(kCoinMembers);
    const auto coins = state.find("coins");
    if (coins == state.end() || !coins->is_number_integer()) {
        return;
    }
    // The few frames of a move also produce coins; they are too few to tell a purchase apart.
    const std::int64_t change = coins->get<std::int64_t>() - before;
    if (kind == Kind::Sell) {
        coins_.sold += std::max<std::int64_t>(change, 0);
    } else if (kind == Kind::ClaimOffline) {
        coins_.offline += std::max<std::int64_t>(change, 0);
    } else {
        coins_.spent += std::max<std::int64_t>(-change, 0);
    }
}

void Bot::Record(const ordered_json& state) {
    const auto number = [&state](const char* name) -> ordered_json {
        const auto it = state.find(name);
        return it != state.end() && it->is_number() ? *it : ordered_json(0);
    };
    ordered_json line = {{"minute", nextMinute_},
                         {"coins", number("coins")},
                         {"income", number("income")},
                         {"cash", number("cash")},
                         {"level", number("level")},
                         {"xp", number("xp")},
                         {"discover", CityCount(state, "discover")},
                         {"spawnLevel", CityCount(state, "spawnLevel")}};
    const BotCounts now = Counts(state);
    line["boxes"] = now.boxes;
    line["merges"] = now.merges;
    line["purchases"] = now.purchases;
    line["sales"] = now.sales;
    line["videos"] = now.videos;
    line["boosts"] = now.boosts;
    line["claims"] = now.claims;
    // Coins by where they came from and went to: what the bot's purchases took, its sales and
    // the offline window's claims brought, and the rest of the change since the first play
    // (the pieces' production and the rewards).
    const auto coins = state.find("coins");
    const std::int64_t held =
        coins != state.end() && coins->is_number_integer() ? coins->get<std::int64_t>() : 0;
    line["coinsSpent"] = coins_.spent;
    line["coinsFromSales"] = coins_.sold;
    line["coinsFromOffline"] = coins_.offline;
    line["coinsEarned"] = held - startCoins_ + coins_.spent - coins_.sold - coins_.offline;
    minutes_.push_back(std::move(line));
}

BotCounts Bot::Counts(const ordered_json& state) const {
    BotCounts now = counts_;
    now.merges = CityCount(state, "mergeCount") - base_.merges;
    now.purchases = CityCount(state, "buyCount") - base_.purchases;
    return now;
}

void Bot::Judge(const BoardView& view, BotPolicy& policy, double now) {
    if (!judged_) {
        return;
    }
    if (judged_->kind == BotMove::Kind::Merge) {
        // Both pieces still there, equal and opened: the pair does not merge (the ladder's top).
        const BoardView::Slot* from = nullptr;
        const BoardView::Slot* to = nullptr;
        for (const BoardView::Slot& slot : view.slots) {
            from = slot.index == judged_->from ? &slot : from;
            to = slot.index == judged_->to ? &slot : to;
        }
        if (from != nullptr && to != nullptr && from->hasPiece && to->hasPiece && from->unpacked &&
            to->unpacked && from->id == to->id) {
            policy.NoteUnmerged(from->id, now);
        }
    }
    for (const BoardView::Slot& slot : view.slots) {
        if (slot.index != judged_->from) {
            continue;
        }
        // An opened box shows its piece; a sold piece left its slot (a new box may sit there).
        if (judged_->kind == BotMove::Kind::OpenBox && (!slot.hasPiece || slot.unpacked)) {
            ++counts_.boxes;
        } else if (judged_->kind == BotMove::Kind::Sell && (!slot.hasPiece || !slot.unpacked)) {
            ++counts_.sales;
        }
    }
    judged_.reset();
}

ordered_json Bot::Play(double seconds, const BotSettings& settings) {
    BotPolicy policy(settings);
    if (!based_) {
        // Merges and purchases are the game's own counters, from the first play on.
        const ordered_json state = commands_.WriteState();
        base_.merges = CityCount(state, "mergeCount");
        base_.purchases = CityCount(state, "buyCount");
        startCoins_ = state.value("coins", std::int64_t{0});
        based_ = true;
    }
    const BotCounts before = Counts(commands_.WriteState());
    const double start = Now();
    const double end = start + seconds;
    nextMinute_ = std::max<std::int64_t>(nextMinute_, static_cast<std::int64_t>(start / 60.0) + 1);
    double nextMove = start;
    while (Now() < end - kTolerance) {
        if (Now() >= static_cast<double>(nextMinute_) * 60.0 - kTolerance) {
            Record(commands_.WriteState(kMinuteMembers));
            ++nextMinute_;
        }
        if (Now() >= nextMove - kTolerance) {
            const double at = Now();
            const BoardView view = ViewOfState(commands_.WriteState(kViewMembers));
            Judge(view, policy, at);
            const BotMove move = policy.Next(view, at);
            if (move.kind != BotMove::Kind::Wait) {
                ++counts_.moves;
            }
            Make(move, view);
            NoteCoins(move.kind, view.coins);
            nextMove = at + settings.actEvery;
            continue;
        }
        runtime_.StepVirtualFrame();
        if (engine::Time::Instance().timeScale() <= 0.0f) {
            engine::log::Warn("bot: the game stopped its time; the play ends early");
            break;
        }
    }
    const ordered_json state = commands_.WriteState();
    Judge(ViewOfState(state), policy, Now());
    const BotCounts now = Counts(state);
    return {{"seconds", std::round((Now() - start) * 1e6) / 1e6},
            {"moves", now.moves - before.moves},
            {"boxes", now.boxes - before.boxes},
            {"merges", now.merges - before.merges},
            {"purchases", now.purchases - before.purchases},
            {"sales", now.sales - before.sales},
            {"videos", now.videos - before.videos},
            {"boosts", now.boosts - before.boosts},
            {"claims", now.claims - before.claims},
            {"coins", state.value("coins", ordered_json(0))},
            {"income", state.value("income", ordered_json(0))},
            {"level", state.value("level", ordered_json(0))},
            {"discover", CityCount(state, "discover")}};
}

bool Bot::WriteLog(const std::filesystem::path& file, std::string& why) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        why = "cannot write " + file.string();
        return false;
    }
    for (const ordered_json& line : minutes_) {
        out << line.dump() << '\n';
    }
    out.flush();
    if (!out) {
        why = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace wumble::debug
