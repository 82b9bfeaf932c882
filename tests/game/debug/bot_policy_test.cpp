/*
 * Feeds BotPolicy hand-built board snapshots at chosen times and checks the single move each call
 * returns, without a running scene. Board() makes the snapshot, a test sets the extra fields it
 * needs, and Next(view, now) answers for that moment in seconds. The policy remembers video times,
 * page visits and pairs that would not merge, so the order and times of the calls inside one test
 * matter, while table-driven cases start from a new policy. The last two tests cover the text
 * settings and the reading of the console's JSON state, which produce the policy's two inputs.
 */
#include "game/debug/bot_policy.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace wumble::debug {
namespace {

using Kind = BotMove::Kind;

// A board in words, one per slot in board order: "." an empty slot, "-" a closed one, "bN" a box
// of level N, "N" an opened piece of level N (pieces of one level share one id).
BoardView Board(const std::string& words, std::int64_t coins = 0) {
    // Fields not set here keep the defaults of BoardView, so a test sees no ad, dialog, page or
    // boost unless it adds one. For example "1 b2 -" gives an opened piece 10001, a box 10002 and
    // a closed slot without a piece.
    BoardView view;
    view.coins = coins;
    std::istringstream in(words);
    std::int32_t index = 0;
    // The index advances once per word, so a slot's index equals its place in the vector and the
    // slot numbers in expected moves can be counted off the string.
    for (std::string word; in >> word; ++index) {
        BoardView::Slot slot;
        slot.index = index;
        slot.enabled = word != "-";
        if (word != "-" && word != ".") {
            slot.hasPiece = true;
            slot.unpacked = word[0] != 'b';
            // A box's level starts after its "b": "b12" is cut to "12" and gives level 12 and id
            // 10012. std::stoi throws on a word without a number, so a mistyped board fails its
            // test.
            slot.level = std::stoi(word.substr(slot.unpacked ? 0 : 1));
            slot.id = 10000 + slot.level;
        }
        view.slots.push_back(slot);
    }
    return view;
}

// With a rate of 0 no video is ever due, which keeps video moves out of tests about other choices.
// Buying stays at its default, which the quick-buy cases depend on.
BotSettings Quiet() {
    BotSettings settings;
    settings.videosPerHour = 0.0;
    return settings;
}

TEST(BotPolicy, ChoosesTheMoveASteadyPlayerMakes) {
    struct Case {
        const char* name;
        const char* board;
        std::int64_t coins;
        const char* quickKind;
        std::int64_t price;
        BotMove expected;
    };
    // A merge names the dragged slot first and the target second: in "1 3 1 3 ." the level 3 pair
    // gives 3 onto 1, and the level 1 pair waits. A closed slot is no free place, so "3 1 2 4 -"
    // counts as full and sells slot 1 although its 10'000 coins exceed the price of 600.
    const Case cases[] = {
        {"a box opens before anything merges", "1 1 b1 .", 0, "none", 0, {Kind::OpenBox, 2}},
        {"the highest equal pair merges first", "1 3 1 3 .", 0, "none", 0, {Kind::Merge, 3, 1}},
        {"a pair merges before a purchase", "2 . 2 .", 5000, "coin", 600, {Kind::Merge, 2, 0}},
        {"coins buy the quick-buy offer", "1 2 .", 600, "coin", 600, {Kind::QuickBuy}},
        {"no quick-buy below its price", "1 2 .", 599, "coin", 600, {Kind::Wait}},
        {"a full board sells its lowest piece", "3 1 2 4 -", 10'000, "coin", 600, {Kind::Sell, 1}},
        {"a full board with a pair merges it", "5 2 7 2", 0, "none", 0, {Kind::Merge, 3, 1}},
        {"a full board of boxes opens them", "b1 b2 3", 0, "none", 0, {Kind::OpenBox, 0}},
        {"a full board of distinct pieces sells", "6 5 9", 0, "none", 0, {Kind::Sell, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new policy for each case keeps the memory of one row from changing the answer of the
        // next.
        BotPolicy policy(Quiet());
        BoardView view = Board(c.board, c.coins);
        view.quickBuyKind = c.quickKind;
        view.quickBuyPrice = c.price;
        const BotMove move = policy.Next(view, 0.0);
        // The kinds are compared by name first so that a failure prints a readable word; the
        // comparison below also covers the slots or the id.
        EXPECT_EQ(MoveName(move.kind), MoveName(c.expected.kind));
        EXPECT_EQ(move, c.expected);
    }
}

TEST(BotPolicy, PassesByAPairThatStayedApartForAWhile) {
    BotPolicy policy(Quiet());
    const BoardView view = Board("50 50 3 3 .");
    ASSERT_EQ(policy.Next(view, 0.0), (BotMove{Kind::Merge, 1, 0}));
    // The pair is reported by the id of its pieces, not by slots, so the pause also holds on the
    // other board used below.
    policy.NoteUnmerged(10050, 1.0);
    EXPECT_EQ(policy.Next(view, 2.0), (BotMove{Kind::Merge, 3, 2})) << "the next pair down";
    // No free slot and no other pair is left here, so while level 50 is paused the policy falls
    // through to selling the lowest piece, level 3 in slot 3.
    const BoardView full = Board("50 50 4 3");
    EXPECT_EQ(policy.Next(full, 3.0), (BotMove{Kind::Sell, 3})) << "nothing else merges";
    // The pause counts from the reported time 1.0, not from the last call. Half a second before
    // its end the pair is still passed by; at exactly the end it is tried again.
    const double again = 1.0 + BotPolicy::kUnmergedPause;
    EXPECT_EQ(policy.Next(full, again - 0.5), (BotMove{Kind::Sell, 3}));
    EXPECT_EQ(policy.Next(full, again), (BotMove{Kind::Merge, 1, 0})) << "tried again";
}

TEST(BotPolicy, ScreensOnTopAreAnsweredBeforeTheBoard) {
    BotPolicy policy(Quiet());
    // The pair on the board would merge at once, so each answer before the last one shows that a
    // screen takes precedence over it.
    BoardView view = Board("1 1 .", 1000);
    view.adShowing = true;
    EXPECT_EQ(policy.Next(view, 0.0).kind, Kind::Wait) << "the ad still counts down";
    view.adClosable = true;
    EXPECT_EQ(policy.Next(view, 0.0).kind, Kind::CloseAd);
    // adClosable stays set from the step above; without adShowing it must not lead to another
    // CloseAd.
    view.adShowing = false;
    view.offlineShown = true;
    EXPECT_EQ(policy.Next(view, 0.0).kind, Kind::ClaimOffline) << "no videos: plain claim";
    view.offlineShown = false;
    view.shopShown = true;
    view.dialog = "NoticeUI";
    EXPECT_EQ(policy.Next(view, 0.0).kind, Kind::CloseDialog) << "a dialog over the shop page";
    view.dialog.reset();
    EXPECT_EQ(policy.Next(view, 0.0).kind, Kind::CloseShop) << "the page covers the board";
    view.shopShown = false;
    EXPECT_EQ(policy.Next(view, 0.0).kind, Kind::Merge);
}

TEST(BotPolicy, WatchesVideosAtMostAtItsRate) {
    BotSettings settings;
    settings.videosPerHour = 2.0;  // one per half hour
    settings.boosts = false;       // double income would take the videos the quick-buy offers
    BotPolicy policy(settings);
    // Neither board has a box or a pair, so no board move can hide whether a video was due.
    BoardView offline = Board("1 2 .");
    offline.offlineShown = true;
    BoardView quick = Board("1 2 .");
    quick.quickBuyKind = "free";
    struct Step {
        double at;
        const BoardView* view;
        Kind expected;
    };
    // Two videos an hour means 3600 / 2 = 1800 seconds between them, with the first allowed at
    // once. Both uses draw on the same allowance: the quick-buy takes the video due at 1800, so
    // the offline reward at 1801 is claimed plain, and the next video comes at 3600.
    const Step steps[] = {
        {0.0, &offline, Kind::DoubleOffline},
        {1.0, &offline, Kind::ClaimOffline},
        {2.0, &quick, Kind::Wait},
        {1799.0, &quick, Kind::Wait},
        {1800.0, &quick, Kind::QuickBuyVideo},
        {1801.0, &offline, Kind::ClaimOffline},
        {3600.0, &offline, Kind::DoubleOffline},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(MoveName(policy.Next(*step.view, step.at).kind), MoveName(step.expected))
            << step.at << " s";
    }
}

TEST(BotPolicy, TakesBoostsAndClaimsWhenTheBoardHasNothingToMerge) {
    struct Case {
        const char* name;
        const char* board;
        bool boosts;
        double videosPerHour;
        // A plain function pointer is enough because the lambdas capture nothing; each changes
        // only the view handed to it.
        void (*set)(BoardView&);
        BotMove expected;
    };
    const Case cases[] = {
        {"the TV while none of its boosts runs",
         "1 2 .",
         true,
         0.0,
         [](BoardView& v) { v.tvShown = true; },
         {Kind::TapTv}},
        {"no TV while a faster box runs",
         "1 2 .",
         true,
         0.0,
         [](BoardView& v) {
             v.tvShown = true;
             // The TV is still on offer, so only the running boost can turn the answer into Wait.
             v.fasterBoxLeft = 30;
         },
         {Kind::Wait}},
        {"double income by a video while it is off",
         "1 2 .",
         true,
         4.0,
         [](BoardView&) {},
         {Kind::DoubleIncome}},
        {"no double income while it runs",
         "1 2 .",
         true,
         4.0,
         [](BoardView& v) { v.doubleIncomeLeft = 60; },
         {Kind::Wait}},
        {"no double income without videos", "1 2 .", true, 0.0, [](BoardView&) {}, {Kind::Wait}},
        {"the free auto-merge once ready",
         "1 2 .",
         true,
         0.0,
         [](BoardView& v) { v.autoMergeFree = true; },
         {Kind::FreeAutoMerge}},
        {"no free auto-merge while one runs",
         "1 2 .",
         true,
         0.0,
         [](BoardView& v) {
             v.autoMergeFree = true;
             // The free offer remains set while time is left on the current auto-merge; the
             // remaining time must win, or the offer would be taken during a running one.
             v.autoMergeLeft = 5;
         },
         {Kind::Wait}},
        {"no boosts when told so",
         "1 2 .",
         false,
         4.0,
         [](BoardView& v) {
             // Together with the video rate of 4, this offers the TV, the free auto-merge and
             // double income at once, so Wait shows that the one setting turns off all three.
             v.tvShown = true;
             v.autoMergeFree = true;
         },
         {Kind::Wait}},
        {"a pair merges before any boost",
         "2 2 .",
         true,
         4.0,
         [](BoardView& v) { v.tvShown = true; },
         {Kind::Merge, 1, 0}},
        {"a done task is claimed before a boost",
         "1 2 .",
         true,
         4.0,
         [](BoardView& v) {
             // Of two done tasks the first in the list is named, so the move carries id 3. Double
             // income by video is also possible here and has to come later.
             v.claimableTasks = {3, 5};
         },
         {Kind::ClaimTask, 3}},
        {"a screen over the board closes before a box opens",
         "b1 2 .",
         true,
         4.0,
         [](BoardView& v) { v.screens = {"FasterBox"}; },
         {Kind::CloseScreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotSettings settings = Quiet();
        // Buying is off so that a purchase cannot take the place of the boost or claim under test.
        settings.buys = false;
        settings.boosts = c.boosts;
        settings.videosPerHour = c.videosPerHour;
        BotPolicy policy(settings);
        BoardView view = Board(c.board);
        c.set(view);
        const BotMove move = policy.Next(view, 0.0);
        EXPECT_EQ(MoveName(move.kind), MoveName(c.expected.kind));
        EXPECT_EQ(move, c.expected);
    }
}

TEST(BotPolicy, VisitsTheTaskPageAtTheShopsInterval) {
    BotSettings settings = Quiet();
    settings.buys = false;
    settings.shopEvery = 30.0;
    BotPolicy policy(settings);
    BoardView view = Board("1 2 .");
    view.claimableTasks = {8};
    EXPECT_EQ(policy.Next(view, 0.0).kind, Kind::ClaimTask);
    // The same view is passed again, as if the claim had not worked. Only the remembered visit at
    // 0.0 prevents another ClaimTask; at 29 seconds the interval of 30 is not over, at 30 it is.
    EXPECT_EQ(policy.Next(view, 29.0).kind, Kind::Wait) << "a row out of reach stays claimable";
    EXPECT_EQ(policy.Next(view, 30.0).kind, Kind::ClaimTask);
}

TEST(BotPolicy, VisitsTheShopWhenItsCoinsPayARowTheQuickBuyDoesNotGive) {
    struct Case {
        const char* name;
        std::int64_t coins;
        const char* quickKind;
        std::int64_t quickPrice;
        std::int32_t first;
        std::int32_t paid;
        bool buys;
        Kind expected;
    };
    // A visit needs a paid level above the first one: first 1 and paid 3 go to the page, while 1
    // and 1 or 3 and 3 wait. A paid level of 0 means the coins reach no row. The quick-buy comes
    // first when its coin price is met, as with 20'000 coins against 13'000.
    const Case cases[] = {
        {"short of the quick-buy, a row above the first paid", 5000, "coin", 13'000, 1, 3, true,
         Kind::VisitShop},
        {"the quick-buy asks a video, none due", 5000, "free", 13'000, 1, 3, true, Kind::VisitShop},
        {"the quick-buy's coin offer paid: taken first", 20'000, "coin", 13'000, 1, 4, true,
         Kind::QuickBuy},
        {"only the first row paid: the boxes bring it", 1000, "free", 1680, 1, 1, true, Kind::Wait},
        {"only rows at the spawn level paid", 8000, "free", 40'000, 3, 3, true, Kind::Wait},
        {"no row paid", 500, "free", 1680, 1, 0, true, Kind::Wait},
        {"not buying", 5000, "free", 13'000, 1, 3, false, Kind::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotSettings settings = Quiet();
        settings.buys = c.buys;
        BotPolicy policy(settings);
        BoardView view = Board("1 2 .", c.coins);
        view.quickBuyKind = c.quickKind;
        view.quickBuyPrice = c.quickPrice;
        view.shopFirstLevel = c.first;
        view.shopPaidLevel = c.paid;
        EXPECT_EQ(MoveName(policy.Next(view, 0.0).kind), MoveName(c.expected));
    }
}

TEST(BotPolicy, VisitsEachPageAtMostAtTheShopsInterval) {
    BotSettings settings = Quiet();
    settings.shopEvery = 30.0;
    // The quick-buy asks for a video and none is due, so the 5000 coins can only be spent on the
    // shop page.
    BoardView shop = Board("1 2 .", 5000);
    shop.quickBuyKind = "free";
    shop.shopFirstLevel = 1;
    shop.shopPaidLevel = 3;
    BoardView achievements = Board("1 2 .");
    // The shop's dot stands first on purpose: the achievement button has to be found anywhere in
    // the list.
    achievements.dots = {"OpenShop", "OpenAchi"};
    BoardView tiers = Board("1 2 .");
    // No dot is set here, so the claimable tier alone must be reason enough for the visit.
    tiers.claimableAchievements = {"Discover/1001"};
    struct Case {
        const char* name;
        const BoardView* view;
        Kind visit;
    };
    const Case cases[] = {
        {"the shop page", &shop, Kind::VisitShop},
        {"the achievement page by its red dot", &achievements, Kind::ClaimAchievement},
        {"the achievement page by a claimable tier", &tiers, Kind::ClaimAchievement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each page is timed from its own first visit at 0.0; a policy shared between cases would
        // carry over the visit at 30.0.
        BotPolicy policy(settings);
        EXPECT_EQ(MoveName(policy.Next(*c.view, 0.0).kind), MoveName(c.visit));
        EXPECT_EQ(MoveName(policy.Next(*c.view, 29.0).kind), MoveName(Kind::Wait));
        EXPECT_EQ(MoveName(policy.Next(*c.view, 30.0).kind), MoveName(c.visit));
    }
}

TEST(BotPolicy, ClaimsAnAchievementAfterTheBoardsPairsAndTheDoneTasks) {
    BotPolicy policy(Quiet());
    BoardView view = Board("2 2 .");
    view.dots = {"OpenAchi"};
    view.claimableTasks = {4};
    EXPECT_EQ(policy.Next(view, 0.0), (BotMove{Kind::Merge, 1, 0}));
    view = Board("1 2 .");
    view.dots = {"OpenAchi"};
    view.claimableTasks = {4};
    EXPECT_EQ(policy.Next(view, 1.0), (BotMove{Kind::ClaimTask, 4}));
    // Task 4 is still claimable, but its page was visited one second ago. The achievement page
    // keeps a separate time and is therefore open to a first visit.
    EXPECT_EQ(MoveName(policy.Next(view, 2.0).kind), MoveName(Kind::ClaimAchievement));
    view.claimableTasks.clear();
    view.dots = {"OpenTask", "OpenShop"};
    // By 100.0 the default interval has passed for both pages. With no claimable task in the view
    // the move carries -1 in place of an id.
    EXPECT_EQ(policy.Next(view, 100.0), (BotMove{Kind::ClaimTask, -1}))
        << "the task button's dot: a done task not yet known";
    EXPECT_EQ(MoveName(policy.Next(view, 101.0).kind), MoveName(Kind::Wait))
        << "other buttons' dots open no achievement page";
}

TEST(BotPolicy, SettingsTakeNamedValuesInRangeOnly) {
    struct Case {
        const char* word;
        bool ok;
    };
    // The intervals act and shop must be above zero, video may be zero, and buy and boost take
    // only 0 or 1. Also refused are an unknown name, a missing name or "=", text that is no
    // number, and 1e999, which is beyond the range of a double.
    const Case cases[] = {
        {"act=0.5", true},  {"act=0", false},     {"act=-1", false},    {"video=0", true},
        {"video=12", true}, {"video=-2", false},  {"buy=0", true},      {"buy=2", false},
        {"shop=60", true},  {"shop=0", false},    {"speed=3", false},   {"act", false},
        {"boost=0", true},  {"boost=1", true},    {"boost=0.5", false}, {"act=fast", false},
        {"=1", false},      {"act=1e999", false},
    };
    for (const Case& c : cases) {
        BotSettings settings;
        const BotSettings before = settings;
        // The result is empty on success and holds the reason on refusal, hence the negated
        // has_value below.
        const auto why = ApplySetting(settings, c.word);
        EXPECT_EQ(!why.has_value(), c.ok) << c.word << ": " << why.value_or("");
        // A refused word must leave the earlier settings as they were, so a bad value cannot be
        // half applied.
        if (why) {
            EXPECT_EQ(settings.actEvery, before.actEvery) << c.word;
            EXPECT_EQ(settings.buys, before.buys) << c.word;
        }
    }
    // All four words go to one object, so each must keep what the others set. The numbers are
    // exact in binary, which allows comparing doubles with EXPECT_EQ.
    BotSettings settings;
    ASSERT_FALSE(ApplySetting(settings, "act=2.5"));
    ASSERT_FALSE(ApplySetting(settings, "video=6"));
    ASSERT_FALSE(ApplySetting(settings, "buy=0"));
    ASSERT_FALSE(ApplySetting(settings, "shop=90"));
    EXPECT_EQ(settings.actEvery, 2.5);
    EXPECT_EQ(settings.videosPerHour, 6.0);
    EXPECT_FALSE(settings.buys);
    EXPECT_EQ(settings.shopEvery, 90.0);
}

TEST(BotPolicy, ReadsItsViewFromTheConsoleState) {
    // The sample mixes in entries the reader has to leave out: a number among the dots, a
    // "claimable" that is text, and a claimed task whose progress is past its target.
    const auto state = nlohmann::ordered_json::parse(R"({
        "coins": 1234,
        "slots": [{"index":0,"enabled":true,"adSlot":false,"piece":null},
                  {"index":1,"enabled":true,"adSlot":false,
                   "piece":{"id":10003,"level":3,"unpacked":false,"type":0}},
                  {"index":2,"enabled":false,"adSlot":false,"piece":null}],
        "shop": {"quickBuy":{"kind":"coin","level":2,"price":1680},"nextGiftIn":0,"page":true,
                 "rows":{"first":2,"paid":5,"price":36977}},
        "offline": {"amount": 50, "label": "50"},
        "boosts": {"doubleIncome":7,"betterBox":0,"fasterBox":3,"autoMerge":0},
        "screens": {"open":["TaskUI","FasterBox"],"tv":true,"autoMergeFree":true,
                    "dots":["OpenAchi",3,"OpenShop"]},
        "achievements": [{"kind":"Discover","tier":1002,"progress":5,"target":10,
                          "claimable":false},
                         {"kind":"Level","tier":2001,"progress":2,"target":2,"claimable":true},
                         {"kind":"BuyCount","tier":3001,"claimable":"yes"}],
        "tasks": [{"id":1,"progress":3,"target":3,"claimed":false},
                  {"id":2,"progress":9,"target":3,"claimed":true},
                  {"id":4,"progress":1,"target":3,"claimed":false}],
        "ad": {"showing": {"unit":"u","placement":"p","remaining":0}},
        "dialog": "NoticeUI"})");
    const BoardView view = ViewOfState(state);
    EXPECT_EQ(view.coins, 1234);
    // This has to stop the test on a wrong size, since the lines below index the slots.
    ASSERT_EQ(view.slots.size(), 3u);
    EXPECT_FALSE(view.slots[0].hasPiece);
    EXPECT_TRUE(view.slots[1].hasPiece);
    EXPECT_EQ(view.slots[1].id, 10003);
    EXPECT_EQ(view.slots[1].level, 3);
    EXPECT_FALSE(view.slots[1].unpacked);
    EXPECT_FALSE(view.slots[2].enabled);
    EXPECT_EQ(view.quickBuyKind, "coin");
    EXPECT_EQ(view.quickBuyPrice, 1680);
    EXPECT_TRUE(view.shopShown);
    EXPECT_EQ(view.shopFirstLevel, 2);
    EXPECT_EQ(view.shopPaidLevel, 5);
    EXPECT_EQ(view.dots, (std::vector<std::string>{"OpenAchi", "OpenShop"}));
    // Only a claimable that is really true counts, so "yes" is dropped; the entry is written as
    // kind, slash and tier.
    EXPECT_EQ(view.claimableAchievements, (std::vector<std::string>{"Level/2001"}));
    EXPECT_EQ(view.doubleIncomeLeft, 7);
    EXPECT_EQ(view.fasterBoxLeft, 3);
    EXPECT_EQ(view.screens, (std::vector<std::string>{"TaskUI", "FasterBox"}));
    EXPECT_TRUE(view.tvShown);
    EXPECT_TRUE(view.autoMergeFree);
    // Task 1 has 3 of 3 and is unclaimed. Task 2 is already claimed and task 4 has only 1 of 3.
    EXPECT_EQ(view.claimableTasks, (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(view.offlineShown);
    EXPECT_TRUE(view.adShowing);
    // No time remaining on the shown ad is what makes it closable.
    EXPECT_TRUE(view.adClosable);
    EXPECT_EQ(view.dialog, "NoticeUI");

    // Values of the wrong type, nulls and absent members must all fall back to an empty view
    // instead of throwing: "many" gives 0 coins and a 7 for the slots gives none.
    const BoardView empty = ViewOfState(nlohmann::ordered_json::parse(
        R"({"coins":"many","slots":7,"offline":null,"ad":{"showing":null},"dialog":null})"));
    EXPECT_EQ(empty.coins, 0);
    EXPECT_TRUE(empty.slots.empty());
    EXPECT_FALSE(empty.offlineShown);
    EXPECT_FALSE(empty.shopShown);
    EXPECT_TRUE(empty.screens.empty());
    EXPECT_TRUE(empty.claimableTasks.empty());
    EXPECT_TRUE(empty.claimableAchievements.empty());
    EXPECT_TRUE(empty.dots.empty());
    EXPECT_EQ(empty.shopPaidLevel, 0);
    EXPECT_FALSE(empty.adShowing);
    EXPECT_FALSE(empty.dialog.has_value());
}

}  // namespace
}  // namespace wumble::debug
