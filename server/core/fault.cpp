/*
 * Reads a fault setting's text into a FaultPlan and decides, request by request, which ones get
 * the fault. ParseFaultPlan runs once per setting; a FaultInjector built with the plan then
 * numbers the calls to Next and returns the plan's mode on each N-th one. The atomic counter is
 * the only state that changes, so threads need no lock.
 */
#include "server/core/fault.hpp"

#include <charconv>

namespace server {
namespace {

std::optional<FaultMode> ParseMode(std::string_view text) {
    if (text == "500") {
        return FaultMode::Status500;
    }
    if (text == "timeout") {
        return FaultMode::Timeout;
    }
    if (text == "slow") {
        return FaultMode::Slow;
    }
    if (text == "garbage") {
        return FaultMode::Garbage;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FaultPlan> ParseFaultPlan(std::string_view text) {
    // A bare mode means every request. "none" is not among ParseMode's texts, so it fails like any
    // unknown word.
    if (auto mode = ParseMode(text)) {
        return FaultPlan{*mode, 1};
    }
    constexpr std::string_view kPrefix = "every-";
    if (!text.starts_with(kPrefix)) {
        return std::nullopt;
    }
    text.remove_prefix(kPrefix.size());
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view count = text.substr(0, colon);
    const std::string_view modeText = text.substr(colon + 1);
    // The suffix is not matched to the number: "every-3th:slow" reads like "every-3rd:slow".
    for (std::string_view suffix : {"st", "nd", "rd", "th"}) {
        if (count.ends_with(suffix)) {
            count.remove_suffix(suffix.size());
            break;
        }
    }
    std::uint32_t every = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), every);
    // Rejects an empty count and leftovers such as "5x". The lower bound also keeps Next from a
    // modulo by zero.
    if (error != std::errc{} || end != count.data() + count.size() || every < 1 ||
        every > 1000000) {
        return std::nullopt;
    }
    const auto mode = ParseMode(modeText);
    if (!mode) {
        return std::nullopt;
    }
    return FaultPlan{*mode, every};
}

std::string_view FaultModeName(FaultMode mode) {
    switch (mode) {
        case FaultMode::None:
            return "none";
        case FaultMode::Status500:
            return "500";
        case FaultMode::Timeout:
            return "timeout";
        case FaultMode::Slow:
            return "slow";
        case FaultMode::Garbage:
            return "garbage";
    }
    return "none";
}

FaultMode FaultInjector::Next() {
    // fetch_add returns the old count, so numbering starts at 1: with `every` 3, calls 3, 6 and 9
    // match.
    const std::uint64_t number = count_.fetch_add(1) + 1;
    if (plan_.mode == FaultMode::None) {
        return FaultMode::None;
    }
    return number % plan_.every == 0 ? plan_.mode : FaultMode::None;
}

}  // namespace server
