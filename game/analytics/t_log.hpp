#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "game/analytics/usage_analytics.hpp"

namespace wumble {

// The typed events of the cash-out and prize-center screens. Each builds its parameters as texts
// in the order given and sends them with UsageAnalytics::RecordEvent. A parameter marked "when
// given" is left out when absent (std::nullopt) and sent even when empty; one marked "when not
// empty" is left out when absent or empty.
class TLog {
  public:
    using Opt = std::optional<std::string_view>;

    // "withdraw_page": action, redeem_type "paypal", redeem_num (the card's price), redeem_result,
    // current_cash (the cash balance as its plain text), source.
    static void withdraw_page(std::string_view action, std::int32_t price,
                              std::string_view redeemResult, std::string_view source);
    // "order_processing": action; click_record when given.
    static void order_processing(std::string_view action, Opt click_record = std::nullopt);
    // "prize_center_page": action; click_record, prize_record, prize_status when not empty.
    static void prize_center_page(std::string_view action, Opt click_record = std::nullopt,
                                  Opt prize_record = std::nullopt, Opt prize_status = std::nullopt);
    // "reward_puzzle_pop_up": all four always.
    static void reward_puzzle_pop_up(std::string_view action, std::string_view click_record,
                                     std::string_view source, std::string_view task_daily_record);
    // "reward_puzzle_success": prize_record, prize_num (plain float text), source, prize_name;
    // task_daily_record when not empty.
    static void reward_puzzle_success(std::string_view prize_name, std::string_view prize_record,
                                      float prize_num, std::string_view source,
                                      Opt task_daily_record = std::nullopt);
    // "check_in_success": action, click_record.
    static void check_in_success(std::string_view action, std::string_view click_record);
    // "check_in_next_day": action.
    static void check_in_next_day(std::string_view action);
    // "puzzle_get": "record_" + type = balance for every prize of the prize center, in list order;
    // one event after the walk, none when there is no prize.
    static void puzzle_get();
    // "retain_pop_up": action, click_record.
    static void retain_pop_up(std::string_view action, std::string_view click_record);
    // "prize_center_pop_up": action; click_status when not empty.
    static void prize_center_pop_up(std::string_view action, Opt click_status = std::nullopt);
    // A bubble tap, recorded as "prize_center_pop_up": type, record, puzzle_name, each when not
    // empty.
    static void bubble_puzzles_click(Opt type, Opt record = std::nullopt,
                                     Opt puzzleName = std::nullopt);
    // "enter_paypal_account": action; click_record and paypal_account when given.
    static void enter_paypal_account(std::string_view action, Opt click_record = std::nullopt,
                                     Opt paypal_account = std::nullopt);
    // "confirmation_account": action; click_record when given.
    static void confirmation_account(std::string_view action, Opt click_record = std::nullopt);
    // `path` with the given parameters.
    static void Record(std::string_view path, const UsageAnalytics::Map& paras);
};

}  // namespace wumble
