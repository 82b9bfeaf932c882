// The typed cash-out and prize-center events: names, parameter order and optional fields.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/analytics/t_log.hpp"
#include "game/services/prize_center.hpp"
#include "game/services/service.hpp"
#include "tests/game/analytics/analytics_fixture.hpp"

namespace wumble {
namespace {

using ::testing::IsEmpty;
using Map = UsageAnalytics::Map;

// Drives the TLog functions and checks the event that arrives at the fake Android side. A LogCase
// pairs one call with the event name and parameters it must yield, and a single loop runs the
// table. Two further tests cover what a row can't: sending while the board is absent, and
// puzzle_get, whose parameters come from an installed PrizeCenter instead of arguments. Events are
// taken out after a call, so one case does not leak into the next.
struct LogCase {
    const char* name;
    std::function<void()> call;
    // The name that is sent, which need not be the function's own: bubble_puzzles_click arrives as
    // prize_center_pop_up.
    const char* event;
    // An ordered list of key and value pairs, so a row also fixes the position of its fields.
    Map params;
};

TEST_F(AnalyticsTest, TypedEventsCarryTheirFieldsInOrder) {
    // withdraw_page reads its balance from this ledger and not from an argument. 12.5 has an exact
    // float form, so its text is plain 12.5.
    CashLedger(12.5f);
    // The functions differ in how they treat an empty argument: prize_center_page drops the field,
    // reward_puzzle_pop_up keeps it, and order_processing leaves click_record out when no argument
    // is given but keeps a given empty one. Check the matching row before changing a shared
    // helper.
    const std::vector<LogCase> cases = {
        {"withdraw page reads the cash balance",
         [] { TLog::withdraw_page("redeem", 300, "not_enough", "home"); },
         "withdraw_page",
         {{"action", "redeem"},
          {"redeem_type", "paypal"},
          {"redeem_num", "300"},
          {"redeem_result", "not_enough"},
          {"current_cash", "12.5"},
          {"source", "home"}}},
        {"order processing without click",
         [] { TLog::order_processing("show"); },
         "order_processing",
         {{"action", "show"}}},
        {"order processing keeps a given empty click",
         [] { TLog::order_processing("click", ""); },
         "order_processing",
         {{"action", "click"}, {"click_record", ""}}},
        {"prize center page drops empty fields",
         [] { TLog::prize_center_page("click", "bubble_puzzles", "", "ready"); },
         "prize_center_page",
         {{"action", "click"}, {"click_record", "bubble_puzzles"}, {"prize_status", "ready"}}},
        {"prize center page with all fields",
         [] { TLog::prize_center_page("click", "a", "b", "c"); },
         "prize_center_page",
         {{"action", "click"},
          {"click_record", "a"},
          {"prize_record", "b"},
          {"prize_status", "c"}}},
        {"reward puzzle pop-up keeps empty fields",
         [] { TLog::reward_puzzle_pop_up("show", "", "bubble_puzzles", ""); },
         "reward_puzzle_pop_up",
         {{"action", "show"},
          {"click_record", ""},
          {"source", "bubble_puzzles"},
          {"task_daily_record", ""}}},
        {"reward puzzle success: prize name after source, float as text",
         [] { TLog::reward_puzzle_success("Phone", "4", 0.1f, "checkin"); },
         "reward_puzzle_success",
         {{"prize_record", "4"},
          {"prize_num", "0.1"},
          {"source", "checkin"},
          {"prize_name", "Phone"}}},
        {"reward puzzle success with a task",
         [] { TLog::reward_puzzle_success("Coin", "10", 3.0f, "task_videoad", "watch_ad"); },
         "reward_puzzle_success",
         {{"prize_record", "10"},
          {"prize_num", "3"},
          {"source", "task_videoad"},
          {"prize_name", "Coin"},
          {"task_daily_record", "watch_ad"}}},
        {"reward puzzle success drops an empty task",
         [] { TLog::reward_puzzle_success("Coin", "10", 1.0f, "bubble_puzzles", ""); },
         "reward_puzzle_success",
         {{"prize_record", "10"},
          {"prize_num", "1"},
          {"source", "bubble_puzzles"},
          {"prize_name", "Coin"}}},
        {"check-in success",
         [] { TLog::check_in_success("click", "ok"); },
         "check_in_success",
         {{"action", "click"}, {"click_record", "ok"}}},
        {"check-in next day",
         [] { TLog::check_in_next_day("show"); },
         "check_in_next_day",
         {{"action", "show"}}},
        {"retain pop-up",
         [] { TLog::retain_pop_up("click", "quit"); },
         "retain_pop_up",
         {{"action", "click"}, {"click_record", "quit"}}},
        {"prize center pop-up drops an empty status",
         [] { TLog::prize_center_pop_up("show", ""); },
         "prize_center_pop_up",
         {{"action", "show"}}},
        {"prize center pop-up with status",
         [] { TLog::prize_center_pop_up("click", "go"); },
         "prize_center_pop_up",
         {{"action", "click"}, {"click_status", "go"}}},
        {"bubble click is recorded as the prize center pop-up",
         [] { TLog::bubble_puzzles_click("specific", "0", "Phone"); },
         "prize_center_pop_up",
         {{"type", "specific"}, {"record", "0"}, {"puzzle_name", "Phone"}}},
        {"bubble click drops empty fields",
         [] { TLog::bubble_puzzles_click("random", "", ""); },
         "prize_center_pop_up",
         {{"type", "random"}}},
        {"paypal account with everything",
         [] { TLog::enter_paypal_account("click", "back", "me@example.com"); },
         "enter_paypal_account",
         {{"action", "click"}, {"click_record", "back"}, {"paypal_account", "me@example.com"}}},
        {"paypal account keeps a given empty account",
         [] { TLog::enter_paypal_account("click", "submit_success", ""); },
         "enter_paypal_account",
         {{"action", "click"}, {"click_record", "submit_success"}, {"paypal_account", ""}}},
        {"confirmation shown",
         [] { TLog::confirmation_account("show"); },
         "confirmation_account",
         {{"action", "show"}}},
        {"confirmation clicked",
         [] { TLog::confirmation_account("click", "submit"); },
         "confirmation_account",
         {{"action", "click"}, {"click_record", "submit"}}},
        {"free-form record",
         [] {
             // The number stays a 32-bit integer here, while the typed events turn theirs into
             // text, as with 300 and 0.1.
             TLog::Record("prize_center_rule_click", Map{{"n", std::int32_t{1}}});
         },
         "prize_center_rule_click",
         {{"n", std::int32_t{1}}}},
    };
    for (const LogCase& c : cases) {
        c.call();
        // Taking the events also empties the store; otherwise the second case would find two.
        const auto events = android->TakeEvents();
        // Ends the test on a wrong count, because the lines below index events[0].
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].kind, "analytics") << c.name;
        EXPECT_EQ(events[0].name, c.event) << c.name;
        // Compares order as well as content: reward_puzzle_success must put prize_name after
        // source, although the name is its first argument.
        EXPECT_EQ(events[0].params, c.params) << c.name;
    }
}

// Typed events carry no base data, so they are sent before the board exists.
TEST_F(AnalyticsTest, TypedEventsDoNotWaitForTheBoard) {
    // Removes the level progress and the coin ledger that SetUp created, the state in which the
    // map form of UsageAnalytics::Record sends nothing.
    Board(false, false);
    TLog::check_in_next_day("show");
    EXPECT_EQ(android->TakeEvents().size(), 1u);
}

// Unlike the typed events above, the keys are made at run time: prize id 4 becomes record_4, and
// the prizes share one event instead of getting one each.
TEST_F(AnalyticsTest, PuzzleGetSendsOneEventForAllPrizes) {
    using Balances = std::vector<std::pair<std::int32_t, double>>;
    struct Case {
        const char* name;
        Balances balances;
        std::vector<std::pair<std::string, std::string>> expected;  // empty: no event
    };
    // The ids 4, 10 and 2 are unsorted, so sorting them on the way would fail the first case. A
    // balance of zero is still reported, as record_7 with the text 0.
    const Case cases[] = {
        {"three prizes in list order",
         {{4, 12.0}, {10, 0.5}, {2, 99.0}},
         {{"record_4", "12"}, {"record_10", "0.5"}, {"record_2", "99"}}},
        {"one prize", {{7, 0.0}}, {{"record_7", "0"}}},
        {"no prize sends nothing", {}, {}},
    };
    // Takes the place of the prize center and hands back whatever the current case has stored in
    // it.
    struct Prizes final : PrizeCenter {
        std::vector<std::pair<std::int32_t, double>> balances;
        std::vector<std::pair<std::int32_t, double>> fragmentBalances() override {
            return balances;
        }
    } prizes;
    // Declared after prizes, so it is destroyed first and the installed object outlives it.
    const auto prizesInstalled = Install<PrizeCenter>(prizes);
    for (const Case& c : cases) {
        // The object is installed once; changing its balances here works because puzzle_get asks
        // for them anew on each call.
        prizes.balances = c.balances;
        TLog::puzzle_get();
        const auto events = android->TakeEvents();
        if (c.expected.empty()) {
            EXPECT_THAT(events, IsEmpty()) << c.name;
            // There is no event to index, so the checks below are skipped.
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].name, "puzzle_get");
        Map expected;
        for (const auto& [key, value] : c.expected) {
            // The values are strings, so the balances must arrive as text: 12.0 as 12 and 0.5 as
            // 0.5.
            expected.emplace_back(key, value);
        }
        EXPECT_EQ(events[0].params, expected) << c.name;
    }
}

}  // namespace
}  // namespace wumble
