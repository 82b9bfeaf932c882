#include "game/services/remote_config.hpp"

#include <algorithm>

namespace wumble {

namespace {

// Written with single quotes so that it reads plainly here; they become double quotes once.
// The unit ids are ours: 16 lowercase hexadecimal characters each.
constexpr std::string_view kBuiltInStrategySource =
    "[{'strategy_name':'fb_disable',"
    "'max_unit_id':{'reward':'3f9c2a7b1e6d4058','interstitial':'a81d5e0c7f3b9264'},"
    "'condition':{'scene':['orchel_upgrade_level_R','orchel_main_buy_p_R','orchel_auto_merge_R',"
    "'orchel_unlock_R','orchel_double_R','orchel_popup_close_F']}},"
    "{'strategy_name':'fb_enable',"
    "'max_unit_id':{'reward':'5c07e9b2d4a1f836','interstitial':'e26b8f1a09d73c45'}}]";

}  // namespace

const std::string& BuiltInAdUnitStrategy() {
    static const std::string text = [] {
        std::string quoted(kBuiltInStrategySource);
        std::ranges::replace(quoted, '\'', '"');
        return quoted;
    }();
    return text;
}

}  // namespace wumble
