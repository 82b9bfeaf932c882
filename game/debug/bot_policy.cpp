/*
 * Turns the console's `state` into a BoardView and picks one move from it by a fixed ladder, where
 * the first rule that applies returns. Members that are missing or of the wrong type read as
 * defaults instead of failing, so the ladder has no error paths of its own. Video and page moves
 * stamp a clock when they are answered, not when they succeed, so the caller should ask once per
 * turn and carry out what it gets. Ids reported through NoteUnmerged feed back into the search for
 * pairs until their pause runs out. The words that set the policy's pace are parsed and
 * range-checked here too.
 */
#include "game/debug/bot_policy.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace wumble::debug {

namespace {

using nlohmann::ordered_json;

// The task and achievement pages' buttons, as `screens.dots` names them.
constexpr std::string_view kTaskButton = "OpenTask";
constexpr std::string_view kAchievementButton = "OpenAchi";

bool Dotted(const BoardView& view, std::string_view button) {
    return std::find(view.dots.begin(), view.dots.end(), button) != view.dots.end();
}

// Takes the text only when all of it is one finite number: "1e3" gives 1000, while "5s", "+5" and
// an empty text give nullopt. from_chars also reads "inf" and "nan", hence the isfinite test; a
// NaN would slip through range checks such as `<= 0.0 || > 3600.0`, as both comparisons are false
// for it.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Reads one member without ever converting between kinds of value: a number where a bool is asked
// for, or a string where a number is, gives `fallback` just as a missing or null member does.
// Among numbers it does convert, so 2.7 read as an integer gives 2.
template <typename T>
T Member(const ordered_json& object, const char* name, T fallback) {
    if (!object.is_object()) {
        return fallback;
    }
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return fallback;
    }
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->template get<bool>() : fallback;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->template get<std::string>() : fallback;
    } else {
        return it->is_number() ? it->template get<T>() : fallback;
    }
}

}  // namespace

// Each branch tests the range before it assigns, which is what keeps `settings` untouched on a
// refusal. The value is parsed before the name is looked up, so an unknown name with a bad value
// is reported as "not a number".
std::optional<std::string> ApplySetting(BotSettings& settings, std::string_view word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) {
        return "not SETTING=VALUE: " + std::string(word);
    }
    // The split is at the first '=', so "act=1=2" leaves "1=2" as the value and is refused as a
    // number.
    const std::string_view name = word.substr(0, equals);
    const auto value = ParseNumber(word.substr(equals + 1));
    if (!value) {
        return "not a number: " + std::string(word);
    }
    if (name == "act") {
        if (*value <= 0.0 || *value > 3600.0) {
            return "act must be above 0 and at most 3600 seconds: " + std::string(word);
        }
        settings.actEvery = *value;
    } else if (name == "video") {
        if (*value < 0.0 || *value > 3600.0) {
            return "video must be from 0 to 3600 per hour: " + std::string(word);
        }
        settings.videosPerHour = *value;
    } else if (name == "buy") {
        if (*value != 0.0 && *value != 1.0) {
            return "buy must be 0 or 1: " + std::string(word);
        }
        settings.buys = *value == 1.0;
    } else if (name == "boost") {
        if (*value != 0.0 && *value != 1.0) {
            return "boost must be 0 or 1: " + std::string(word);
        }
        settings.boosts = *value == 1.0;
    } else if (name == "shop") {
        if (*value <= 0.0 || *value > 86'400.0) {
            return "shop must be above 0 and at most 86400 seconds: " + std::string(word);
        }
        settings.shopEvery = *value;
    } else {
        return "no setting " + std::string(name) + " (act, video, buy, shop, boost)";
    }
    return std::nullopt;
}

// Each section is looked up and type-checked on its own, so a `state` asked for only some of its
// members still gives a usable view; the sections left out keep BoardView's defaults.
BoardView ViewOfState(const ordered_json& state) {
    BoardView view;
    view.coins = Member<std::int64_t>(state, "coins", 0);
    if (const auto slots = state.find("slots"); slots != state.end() && slots->is_array()) {
        for (const ordered_json& entry : *slots) {
            BoardView::Slot slot;
            // A slot without `enabled` reads as disabled, and Next passes over disabled slots, so
            // a malformed entry is neither filled nor sold.
            slot.index = Member<std::int32_t>(entry, "index", -1);
            slot.enabled = Member<bool>(entry, "enabled", false);
            if (const auto piece = entry.find("piece");
                piece != entry.end() && piece->is_object()) {
                slot.hasPiece = true;
                slot.id = Member<std::int32_t>(*piece, "id", 0);
                slot.level = Member<std::int32_t>(*piece, "level", 0);
                slot.unpacked = Member<bool>(*piece, "unpacked", false);
            }
            view.slots.push_back(slot);
        }
    }
    if (const auto shop = state.find("shop"); shop != state.end() && shop->is_object()) {
        // `quick` and `rows` may turn out not to be objects; Member then answers the fallbacks,
        // which read as no offer and no paid row.
        const ordered_json quick = shop->value("quickBuy", ordered_json::object());
        view.quickBuyKind = Member<std::string>(quick, "kind", "none");
        view.quickBuyPrice = Member<std::int64_t>(quick, "price", 0);
        view.shopShown = Member<bool>(*shop, "page", false);
        const ordered_json rows = shop->value("rows", ordered_json::object());
        view.shopFirstLevel = Member<std::int32_t>(rows, "first", 0);
        view.shopPaidLevel = Member<std::int32_t>(rows, "paid", 0);
    }
    if (const auto boosts = state.find("boosts"); boosts != state.end() && boosts->is_object()) {
        view.doubleIncomeLeft = Member<std::int64_t>(*boosts, "doubleIncome", 0);
        view.betterBoxLeft = Member<std::int64_t>(*boosts, "betterBox", 0);
        view.fasterBoxLeft = Member<std::int64_t>(*boosts, "fasterBox", 0);
        view.autoMergeLeft = Member<std::int64_t>(*boosts, "autoMerge", 0);
    }
    if (const auto screens = state.find("screens");
        screens != state.end() && screens->is_object()) {
        if (const auto open = screens->find("open"); open != screens->end() && open->is_array()) {
            for (const ordered_json& name : *open) {
                if (name.is_string()) {
                    view.screens.push_back(name.get<std::string>());
                }
            }
        }
        view.tvShown = Member<bool>(*screens, "tv", false);
        view.autoMergeFree = Member<bool>(*screens, "autoMergeFree", false);
        if (const auto dots = screens->find("dots"); dots != screens->end() && dots->is_array()) {
            for (const ordered_json& name : *dots) {
                if (name.is_string()) {
                    view.dots.push_back(name.get<std::string>());
                }
            }
        }
    }
    if (const auto tasks = state.find("tasks"); tasks != state.end() && tasks->is_array()) {
        for (const ordered_json& task : *tasks) {
            const auto target = Member<std::int64_t>(task, "target", 0);
            // The fallbacks lean towards not claimable: a missing target reads as 0, which `target
            // > 0` refuses although 0 >= 0 holds, and a missing `claimed` counts as claimed. With
            // target 5, progress 5 or 7 passes and 4 does not.
            if (Member<std::int64_t>(task, "progress", 0) >= target && target > 0 &&
                !Member<bool>(task, "claimed", true)) {
                view.claimableTasks.push_back(Member<std::int32_t>(task, "id", 0));
            }
        }
    }
    if (const auto cards = state.find("achievements"); cards != state.end() && cards->is_array()) {
        for (const ordered_json& card : *cards) {
            if (Member<bool>(card, "claimable", false)) {
                view.claimableAchievements.push_back(
                    Member<std::string>(card, "kind", "") + "/" +
                    std::to_string(Member<std::int32_t>(card, "tier", 0)));
            }
        }
    }
    if (const auto offline = state.find("offline"); offline != state.end()) {
        view.offlineShown = offline->is_object();
    }
    if (const auto ad = state.find("ad"); ad != state.end() && ad->is_object()) {
        const auto showing = ad->find("showing");
        if (showing != ad->end() && showing->is_object()) {
            view.adShowing = true;
            // An ad that gives no remaining time reads as 1.0 second left, so the bot waits rather
            // than tapping a close button that may not be there yet.
            view.adClosable = Member<double>(*showing, "remaining", 1.0) <= 0.0;
        }
    }
    if (const auto dialog = state.find("dialog"); dialog != state.end() && dialog->is_string()) {
        view.dialog = dialog->get<std::string>();
    }
    return view;
}

std::string_view MoveName(BotMove::Kind kind) {
    switch (kind) {
        case BotMove::Kind::Wait:
            return "wait";
        case BotMove::Kind::CloseAd:
            return "closeAd";
        case BotMove::Kind::ClaimOffline:
            return "claimOffline";
        case BotMove::Kind::DoubleOffline:
            return "doubleOffline";
        case BotMove::Kind::CloseDialog:
            return "closeDialog";
        case BotMove::Kind::CloseShop:
            return "closeShop";
        case BotMove::Kind::CloseScreen:
            return "closeScreen";
        case BotMove::Kind::TapTv:
            return "tapTv";
        case BotMove::Kind::DoubleIncome:
            return "doubleIncome";
        case BotMove::Kind::FreeAutoMerge:
            return "freeAutoMerge";
        case BotMove::Kind::ClaimTask:
            return "claimTask";
        case BotMove::Kind::ClaimAchievement:
            return "claimAchievement";
        case BotMove::Kind::OpenBox:
            return "openBox";
        case BotMove::Kind::Merge:
            return "merge";
        case BotMove::Kind::QuickBuy:
            return "quickBuy";
        case BotMove::Kind::QuickBuyVideo:
            return "quickBuyVideo";
        case BotMove::Kind::VisitShop:
            return "visitShop";
        case BotMove::Kind::Sell:
            return "sell";
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // that checks switches can point out a Kind added without a name.
    return "wait";
}

// Drops the id's older entry first, so an id has at most one and the pause restarts: noted at 100
// and again at 400, it is passed by until 1000.
void BotPolicy::NoteUnmerged(std::int32_t id, double now) {
    std::erase_if(unmerged_, [id](const auto& entry) { return entry.first == id; });
    unmerged_.emplace_back(id, now + kUnmergedPause);
}

// A page never visited is due at once. With shopEvery 30, one visited at 100 is due again from
// 130.
bool BotPolicy::Due(const std::optional<double>& last, double now) const {
    return !last || now - *last >= settings_.shopEvery;
}

// The early return also keeps the division below from dividing by zero. With 4 videos per hour the
// gap is 900 seconds. The offline double, double income and the quick-buy video share this one
// clock, so whichever comes first in Next takes the turn from the others.
bool BotPolicy::VideoDue(double now) const {
    if (settings_.videosPerHour <= 0.0) {
        return false;
    }
    return !lastVideo_ || now - *lastVideo_ >= 3600.0 / settings_.videosPerHour;
}

// Asking twice with the same view can give two answers, as the first may have stamped a clock: a
// task claim answered at 50 is no longer due on a second call at 50, which falls through to the
// rules below it.
BotMove BotPolicy::Next(const BoardView& view, double now) {
    using Kind = BotMove::Kind;
    // While an ad is up nothing else is tried, even if it cannot be closed yet.
    if (view.adShowing) {
        return {view.adClosable ? Kind::CloseAd : Kind::Wait};
    }
    if (view.offlineShown) {
        if (VideoDue(now)) {
            lastVideo_ = now;
            return {Kind::DoubleOffline};
        }
        return {Kind::ClaimOffline};
    }
    if (view.dialog) {
        return {Kind::CloseDialog};
    }
    if (view.shopShown) {
        return {Kind::CloseShop};
    }
    if (!view.screens.empty()) {
        return {Kind::CloseScreen};
    }
    // When the loop ends without returning a box, a null `freeSlot` means that every enabled slot
    // holds an opened piece. The purchase and sale rules below rest on this.
    const BoardView::Slot* freeSlot = nullptr;
    for (const BoardView::Slot& slot : view.slots) {
        if (!slot.enabled) {
            continue;
        }
        if (slot.hasPiece && !slot.unpacked) {
            return {Kind::OpenBox, slot.index};
        }
        if (!slot.hasPiece && freeSlot == nullptr) {
            freeSlot = &slot;
        }
    }
    // The highest pair of equal opened pieces; among equals the two earliest slots.
    BotMove merge;
    // Starting at 0 leaves out pieces whose level is missing or not positive. The strict
    // comparison keeps the earlier of equal levels. With levels 2, 3, 2, 3 in slots 0 to 3 and ids
    // matching by level, slot 0 first gives 2 onto 0, then slot 1 replaces it with 3 onto 1.
    std::int32_t mergeLevel = 0;
    // Expired pauses go before the scan, so a pair can be tried again from the very moment its
    // time is reached.
    std::erase_if(unmerged_, [now](const auto& entry) { return entry.second <= now; });
    for (std::size_t a = 0; a < view.slots.size(); ++a) {
        const BoardView::Slot& first = view.slots[a];
        if (!first.enabled || !first.hasPiece || !first.unpacked || first.level <= mergeLevel ||
            std::any_of(unmerged_.begin(), unmerged_.end(),
                        [&first](const auto& entry) { return entry.first == first.id; })) {
            continue;
        }
        for (std::size_t b = a + 1; b < view.slots.size(); ++b) {
            const BoardView::Slot& second = view.slots[b];
            if (second.enabled && second.hasPiece && second.unpacked && second.id == first.id) {
                merge = {Kind::Merge, second.index, first.index};
                mergeLevel = first.level;
                break;
            }
        }
    }
    if (merge.kind == Kind::Merge) {
        return merge;
    }
    // A red dot alone is enough, since the view may hold no tasks; `from` is then -1 and the task
    // has to be found on the page.
    if ((Dotted(view, kTaskButton) || !view.claimableTasks.empty()) && Due(lastTasks_, now)) {
        lastTasks_ = now;
        return {Kind::ClaimTask, view.claimableTasks.empty() ? -1 : view.claimableTasks.front()};
    }
    if ((Dotted(view, kAchievementButton) || !view.claimableAchievements.empty()) &&
        Due(lastAchievements_, now)) {
        lastAchievements_ = now;
        return {Kind::ClaimAchievement};
    }
    if (settings_.boosts) {
        // No clock is stamped for the TV or the free auto-merge: the move is answered again each
        // turn until the view changes.
        if (view.tvShown && view.fasterBoxLeft <= 0 && view.betterBoxLeft <= 0 &&
            view.autoMergeLeft <= 0) {
            return {Kind::TapTv};
        }
        if (view.doubleIncomeLeft <= 0 && VideoDue(now)) {
            lastVideo_ = now;
            return {Kind::DoubleIncome};
        }
        if (view.autoMergeLeft <= 0 && view.autoMergeFree) {
            return {Kind::FreeAutoMerge};
        }
    }
    // This branch always returns, so a piece is never sold while a slot is free, even when the
    // coins buy nothing.
    if (freeSlot != nullptr) {
        if (settings_.buys && view.quickBuyKind == "coin" && view.quickBuyPrice > 0 &&
            view.coins >= view.quickBuyPrice) {
            return {Kind::QuickBuy};
        }
        // `buys` is not asked here: with buy=0 the bot still takes pieces offered for a video.
        if ((view.quickBuyKind == "free" || view.quickBuyKind == "unlock") && VideoDue(now)) {
            lastVideo_ = now;
            return {Kind::QuickBuyVideo};
        }
        // With first level 3, a paid level of 5 is worth a visit; 3 is not, nor is 0, which means
        // nothing affordable.
        if (settings_.buys && view.shopPaidLevel > view.shopFirstLevel && Due(lastShop_, now)) {
            lastShop_ = now;
            return {Kind::VisitShop};
        }
        return {Kind::Wait};
    }
    // A full board where nothing merges: the lowest piece goes, the earliest of equal levels.
    const BoardView::Slot* lowest = nullptr;
    // Pieces whose pairs are paused count here too, so they can be sold if they are the lowest.
    for (const BoardView::Slot& slot : view.slots) {
        if (slot.enabled && slot.hasPiece && slot.unpacked &&
            (lowest == nullptr || slot.level < lowest->level)) {
            lowest = &slot;
        }
    }
    if (lowest != nullptr) {
        return {Kind::Sell, lowest->index};
    }
    // Reached only when no slot is enabled, for example when `state` held no slots.
    return {Kind::Wait};
}

}  // namespace wumble::debug
