/*
 * Turns typed calls into named events with text parameters. Each typed method fills a local map in
 * a fixed order, with helpers deciding whether an absent or empty value leaves an entry, and hands
 * it to UsageAnalytics::RecordEvent. Nothing is kept between calls, and the replacement of the
 * player's token happens in that last step, not here.
 */
#include "game/analytics/t_log.hpp"

#include <string>

#include "engine/format/format.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/services/prize_center.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

using Map = UsageAnalytics::Map;

// Copies both texts, so the map does not depend on the caller's views. It appends without looking
// for an equal key: the order of calls is the order of entries, and a repeated key would appear
// twice.
void Add(Map& map, std::string_view key, std::string_view value) {
    map.emplace_back(std::string(key), std::string(value));
}

// Keeps absent and empty apart: std::nullopt adds nothing, while "" adds an entry with an empty
// text.
void AddWhenGiven(Map& map, std::string_view key, TLog::Opt value) {
    if (value) {
        Add(map, key, *value);
    }
}

// Treats absent and empty alike, adding nothing for either; the presence test must come first
// because an empty optional cannot be dereferenced.
void AddWhenNotEmpty(Map& map, std::string_view key, TLog::Opt value) {
    if (value && !value->empty()) {
        Add(map, key, *value);
    }
}

}  // namespace

void TLog::withdraw_page(std::string_view action, std::int32_t price, std::string_view redeemResult,
                         std::string_view source) {
    Map map;
    Add(map, "action", action);
    Add(map, "redeem_type", "paypal");
    Add(map, "redeem_num", engine::format::Integer(price));
    Add(map, "redeem_result", redeemResult);
    // The field is present even before the cash manager exists; the balance then reads as zero.
    Add(map, "current_cash",
        engine::format::PlainFloat(CoinDataManager::Instance != nullptr
                                       ? CoinDataManager::Instance->GetCurrentCoin()
                                       : 0.0f));
    Add(map, "source", source);
    UsageAnalytics::RecordEvent("withdraw_page", map);
}

void TLog::order_processing(std::string_view action, Opt click_record) {
    Map map;
    Add(map, "action", action);
    AddWhenGiven(map, "click_record", click_record);
    UsageAnalytics::RecordEvent("order_processing", map);
}

// The optional arguments are positional, so giving only prize_status means passing std::nullopt or
// "" for the two before it; either leaves them out of the event.
void TLog::prize_center_page(std::string_view action, Opt click_record, Opt prize_record,
                             Opt prize_status) {
    Map map;
    Add(map, "action", action);
    AddWhenNotEmpty(map, "click_record", click_record);
    AddWhenNotEmpty(map, "prize_record", prize_record);
    AddWhenNotEmpty(map, "prize_status", prize_status);
    UsageAnalytics::RecordEvent("prize_center_page", map);
}

// These are plain views rather than optionals, so an empty argument is still sent, as an empty
// text.
void TLog::reward_puzzle_pop_up(std::string_view action, std::string_view click_record,
                                std::string_view source, std::string_view task_daily_record) {
    Map map;
    Add(map, "action", action);
    Add(map, "click_record", click_record);
    Add(map, "source", source);
    Add(map, "task_daily_record", task_daily_record);
    UsageAnalytics::RecordEvent("reward_puzzle_pop_up", map);
}

// The argument order differs from the entry order: prize_name comes first here but is sent fourth.
// The first two arguments share a type, so swapping them would compile and mislabel the prize.
void TLog::reward_puzzle_success(std::string_view prize_name, std::string_view prize_record,
                                 float prize_num, std::string_view source, Opt task_daily_record) {
    Map map;
    Add(map, "prize_record", prize_record);
    Add(map, "prize_num", engine::format::PlainFloat(prize_num));
    Add(map, "source", source);
    Add(map, "prize_name", prize_name);
    AddWhenNotEmpty(map, "task_daily_record", task_daily_record);
    UsageAnalytics::RecordEvent("reward_puzzle_success", map);
}

void TLog::check_in_success(std::string_view action, std::string_view click_record) {
    Map map;
    Add(map, "action", action);
    Add(map, "click_record", click_record);
    UsageAnalytics::RecordEvent("check_in_success", map);
}

void TLog::check_in_next_day(std::string_view action) {
    Map map;
    Add(map, "action", action);
    UsageAnalytics::RecordEvent("check_in_next_day", map);
}

void TLog::puzzle_get() {
    Map map;
    for (const auto& [type, balance] : Service<PrizeCenter>::Get().fragmentBalances()) {
        // The type becomes part of the key: type 3 with balance 1.5 adds "record_3" with the text
        // of 1.5. Two prizes of one type would give two entries with the same key.
        Add(map, "record_" + engine::format::Integer(type), engine::format::PlainDouble(balance));
    }
    if (!map.empty()) {
        UsageAnalytics::RecordEvent("puzzle_get", map);
    }
}

void TLog::retain_pop_up(std::string_view action, std::string_view click_record) {
    Map map;
    Add(map, "action", action);
    Add(map, "click_record", click_record);
    UsageAnalytics::RecordEvent("retain_pop_up", map);
}

void TLog::prize_center_pop_up(std::string_view action, Opt click_status) {
    Map map;
    Add(map, "action", action);
    AddWhenNotEmpty(map, "click_status", click_status);
    UsageAnalytics::RecordEvent("prize_center_pop_up", map);
}

// Sent even when all three are absent, then with an empty map. It shares its event name with
// prize_center_pop_up, whose events carry an "action" entry while these do not.
void TLog::bubble_puzzles_click(Opt type, Opt record, Opt puzzleName) {
    Map map;
    AddWhenNotEmpty(map, "type", type);
    AddWhenNotEmpty(map, "record", record);
    AddWhenNotEmpty(map, "puzzle_name", puzzleName);
    UsageAnalytics::RecordEvent("prize_center_pop_up", map);
}

// Both optionals use the "when given" rule, so a caller that wants an entry left out must pass
// std::nullopt, not "".
void TLog::enter_paypal_account(std::string_view action, Opt click_record, Opt paypal_account) {
    Map map;
    Add(map, "action", action);
    AddWhenGiven(map, "click_record", click_record);
    AddWhenGiven(map, "paypal_account", paypal_account);
    UsageAnalytics::RecordEvent("enter_paypal_account", map);
}

void TLog::confirmation_account(std::string_view action, Opt click_record) {
    Map map;
    Add(map, "action", action);
    AddWhenGiven(map, "click_record", click_record);
    UsageAnalytics::RecordEvent("confirmation_account", map);
}

// Adds and formats nothing, but the token replacement in RecordEvent still applies to `paras`.
void TLog::Record(std::string_view path, const UsageAnalytics::Map& paras) {
    UsageAnalytics::RecordEvent(path, paras);
}

}  // namespace wumble
