/*
 * Expands the header's two lists into constant tables of name and value, then answers from them:
 * either table as a span, or one token found by a linear search over the names.
 */
#include "game/analytics/usage_const.hpp"

#include <array>

namespace wumble {

namespace {

#define WUMBLE_USAGE_CONST_ENTRY(name, value) UsageConst::Entry{#name, UsageConst::name},
constexpr std::array kAll = {WUMBLE_USAGE_CONST_EVENTS(WUMBLE_USAGE_CONST_ENTRY)
                                 WUMBLE_USAGE_CONST_TOKENS(WUMBLE_USAGE_CONST_ENTRY)};
constexpr std::array kTokens = {WUMBLE_USAGE_CONST_TOKENS(WUMBLE_USAGE_CONST_ENTRY)};
#undef WUMBLE_USAGE_CONST_ENTRY

}  // namespace

std::span<const UsageConst::Entry> UsageConst::All() {
    return kAll;
}

std::span<const UsageConst::Entry> UsageConst::AttributionTokens() {
    return kTokens;
}

std::string_view UsageConst::TokenOf(std::string_view name) {
    for (const Entry& entry : kTokens) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    // Event names end here too, as does a difference in case: "launch" is found, "Launch" is not.
    return {};
}

}  // namespace wumble
