/*
 * Turns the remote configuration's strategy text into a list of ad-unit strategies and finds the
 * first whose conditions hold for a scene. Parsing runs from ParseStrategies down through
 * ReadStrategy and ReadCondition to small typed readers; a fault at any depth is thrown as a
 * ParseError and caught at the top, so one bad entry refuses the whole text. The manager keeps the
 * last text with its parsed list, and both the unit lists and FindStrategy start from that cache.
 * The two getters that take a scene do not consult the strategies and return the default units.
 */
#include "game/ads/ad_unit_strategy.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/core/time_utils.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/net_request.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/experiments.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/service.hpp"

namespace wumble::ads {

namespace {

using nlohmann::json;

// A condition object may hold these keys and no others. A new kind needs an entry here as well as
// a branch in ReadCondition, otherwise a text that uses it is refused.
constexpr std::string_view kConditionKinds[] = {"scene", "ad_shown_count", "activate_day",
                                                "app_version", "media_source"};

// Carries the reason out of the nested readers; ParseStrategies catches it and moves the wording
// into StrategyParse::error.
struct ParseError {
    std::string why;
};

// The result refers into the parsed document and is valid only as long as that document. A member
// that is present but null counts as found, so it is the typed reader called next that refuses it.
const json& Member(const json& object, const char* name, const char* where) {
    const auto it = object.find(name);
    if (it == object.end()) {
        throw ParseError{std::string(where) + " has no \"" + name + "\""};
    }
    return *it;
}

// Nothing is converted: a number 5 is refused, not read as "5".
std::string Text(const json& value, const std::string& where) {
    if (!value.is_string()) {
        throw ParseError{where + " is not a text"};
    }
    return value.get<std::string>();
}

std::vector<std::string> Texts(const json& value, const std::string& where) {
    if (!value.is_array()) {
        throw ParseError{where + " is not a list"};
    }
    std::vector<std::string> texts;
    for (const json& item : value) {
        texts.push_back(Text(item, where + " entry"));
    }
    return texts;
}

std::vector<std::int32_t> Numbers(const json& value, const std::string& where) {
    if (!value.is_array()) {
        throw ParseError{where + " is not a list"};
    }
    std::vector<std::int32_t> numbers;
    for (const json& item : value) {
        // The bounds are tested on the 64-bit value before the narrowing cast, so 2147483648 is
        // refused and does not wrap to a negative number. A number written as 3.0 is refused too,
        // since JSON reading makes it a floating-point value.
        if (!item.is_number_integer() ||
            item.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            item.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
            throw ParseError{where + " entry " + item.dump() + " is not a 32-bit whole number"};
        }
        numbers.push_back(static_cast<std::int32_t>(item.get<std::int64_t>()));
    }
    return numbers;
}

Condition ReadCondition(const json& value, const std::string& where) {
    if (!value.is_object()) {
        throw ParseError{where + " condition is not an object"};
    }
    // Keys are checked before any value is read. Without this a misspelled kind would be skipped,
    // and its strategy would apply more widely than its text says.
    for (const auto& [key, member] : value.items()) {
        if (std::find(std::begin(kConditionKinds), std::end(kConditionKinds), key) ==
            std::end(kConditionKinds)) {
            throw ParseError{where + " has a condition of an unknown kind \"" + key + "\""};
        }
    }
    Condition condition;
    // Null reads the same as a missing key: the list stays empty, and an empty list restricts
    // nothing when the conditions are checked.
    const auto list = [&](const char* name) -> const json* {
        const auto it = value.find(name);
        return it == value.end() || it->is_null() ? nullptr : &*it;
    };
    if (const json* scene = list("scene")) {
        condition.Scene = Texts(*scene, where + " \"scene\"");
    }
    if (const json* shown = list("ad_shown_count")) {
        condition.AdShownCount = Numbers(*shown, where + " \"ad_shown_count\"");
    }
    if (const json* day = list("activate_day")) {
        condition.ActivateDay = Numbers(*day, where + " \"activate_day\"");
    }
    if (const json* version = list("app_version")) {
        // The first entry decides how the list is read: ["1.0.5"] as dotted versions, [105] as
        // numbers. A mixed list then fails in the chosen reader at the first entry of the other
        // kind. An empty list goes to Numbers and sets no limit; a value that is not a list goes
        // there too and is refused.
        if (version->is_array() && !version->empty() && version->front().is_string()) {
            condition.AppVersionText = Texts(*version, where + " \"app_version\"");
            for (const std::string& text : condition.AppVersionText) {
                // Refused here because VersionRange skips entries that it cannot parse, which
                // would quietly change the range.
                if (!Version::Parse(text)) {
                    throw ParseError{where + " \"app_version\" entry \"" + text +
                                     "\" is not a dotted version"};
                }
            }
        } else {
            condition.AppVersion = Numbers(*version, where + " \"app_version\"");
        }
    }
    if (const json* source = list("media_source")) {
        condition.MediaSource = Texts(*source, where + " \"media_source\"");
    }
    return condition;
}

Strategy ReadStrategy(const json& value, std::size_t index) {
    // The position counts from 0 and identifies the strategy in messages, since its name may be
    // the very thing that is missing.
    const std::string where = "strategy " + std::to_string(index);
    if (!value.is_object()) {
        throw ParseError{where + " is not an object"};
    }
    Strategy strategy;
    strategy.Name = Text(Member(value, "strategy_name", where.c_str()), where + " name");
    // Both unit ids are required, even for a strategy meant for one kind of ad.
    const json& units = Member(value, "max_unit_id", where.c_str());
    if (!units.is_object()) {
        throw ParseError{where + " \"max_unit_id\" is not an object"};
    }
    strategy.UnitIdConfig.Reward =
        Text(Member(units, "reward", where.c_str()), where + " \"reward\"");
    strategy.UnitIdConfig.Interstitial =
        Text(Member(units, "interstitial", where.c_str()), where + " \"interstitial\"");
    // A missing or null condition leaves ConditionConfig empty, and such a strategy passes for
    // every scene.
    if (const auto condition = value.find("condition");
        condition != value.end() && !condition->is_null()) {
        strategy.ConditionConfig = ReadCondition(*condition, where);
    }
    return strategy;
}

// The [lower, upper] of a list of dotted versions, as ConditionListToRange does for numbers.
struct VersionBounds {
    Version lower;
    Version upper;
    // The bounds as they were written, kept for the log; the checks compare the parsed versions.
    std::string lowerText;
    std::string upperText;
};

std::optional<VersionBounds> VersionRange(const std::vector<std::string>& list) {
    std::vector<std::pair<Version, std::string>> versions;
    for (const std::string& text : list) {
        if (auto version = Version::Parse(text)) {
            versions.emplace_back(std::move(*version), text);
        }
    }
    if (versions.empty()) {
        return std::nullopt;
    }
    // Sorted by numeric parts, not by text, so "1.0.9" comes before "1.0.10" and the ends of the
    // list are the true lowest and highest versions.
    std::sort(versions.begin(), versions.end(),
              [](const auto& a, const auto& b) { return Compare(a.first, b.first) < 0; });
    // A single version is a minimum: ["1.0.5"] gives 1.0.5 up to 2147483647, so 1.0.5, 1.0.6 and
    // 2.0 all lie within it.
    if (versions.size() == 1) {
        const auto top = std::numeric_limits<std::int32_t>::max();
        return VersionBounds{versions.front().first, Version{{top}}, versions.front().second,
                             std::to_string(top)};
    }
    return VersionBounds{versions.front().first, versions.back().first, versions.front().second,
                         versions.back().second};
}

std::string RangeText(const Range& range) {
    return "range[" + std::to_string(range.lower) + ", " + std::to_string(range.upper) + "]";
}

}  // namespace

std::optional<Version> Version::Parse(std::string_view text) {
    Version version;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        std::int64_t number = 0;
        // The digits must fill the whole part, so "1.0b" is refused for its leftover letter,
        // "1..2" and "1." for an empty part, and a number too large for 64 bits for the conversion
        // error.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
        if (part.empty() || error != std::errc{} || end != part.data() + part.size() ||
            number < 0) {
            return std::nullopt;
        }
        version.parts.push_back(number);
        if (dot == std::string_view::npos) {
            return version;
        }
        start = dot + 1;
    }
}

int Compare(const Version& a, const Version& b) {
    const std::size_t n = std::max(a.parts.size(), b.parts.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The shorter version is padded with zeros: for 1.2 against 1.2.1 the third parts are 0
        // and 1, so the result is -1.
        const std::int64_t x = i < a.parts.size() ? a.parts[i] : 0;
        const std::int64_t y = i < b.parts.size() ? b.parts[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

// Each call reads the sources again, so the result is a snapshot that does not follow later
// changes.
ConditionFacts ConditionFacts::Current() {
    ConditionFacts facts;
    facts.adShownTimes = Service<Experiments>::Get().AdShownTimes();
    facts.activateDay = TimeUtils::GetDayIntervalFromActiveTime();
    facts.appVersion = AppUtility::GetAppVersion();
    facts.appVersionName = AppVersionName();
    facts.mediaSource = engine::Prefs().GetString(prefkeys::AF_MEDIA_SOURCE);
    return facts;
}

bool Strategy::CheckAllConditionPass(std::string_view scene) const {
    return CheckAllConditionPass(scene, ConditionFacts::Current());
}

bool Strategy::CheckAllConditionPass(std::string_view scene, const ConditionFacts& facts) const {
    const std::string sceneText(scene);
    if (!ConditionConfig) {
        engine::log::Info("AdUnit#Condition: Empty Condition, Passed. scene=" + sceneText);
        return true;
    }
    const Condition& condition = *ConditionConfig;
    // A caller that gives no scene skips this condition, even when the strategy lists scenes.
    if (!condition.Scene.empty() && !scene.empty() &&
        std::find(condition.Scene.begin(), condition.Scene.end(), scene) == condition.Scene.end()) {
        engine::log::Info("AdUnit#Condition: Scene not contains");
        return false;
    }
    const auto checkRange = [](const std::vector<std::int32_t>& list, std::int32_t value,
                               const char* what) {
        // An empty list yields no range and therefore passes.
        const auto range = AdUnitStrategyManager::ConditionListToRange(list);
        if (range && !range->Contains(value)) {
            engine::log::Info(std::string("AdUnit#Condition: ") + what + "(" +
                              std::to_string(value) + ") not in " + RangeText(*range));
            return false;
        }
        return true;
    };
    // The checks stop at the first failure, so a strategy logs a single reason for being turned
    // down.
    if (!checkRange(condition.AdShownCount, facts.adShownTimes, "AdShownTimes") ||
        !checkRange(condition.ActivateDay, facts.activateDay, "ActivateDay") ||
        !checkRange(condition.AppVersion, facts.appVersion, "AppVersion")) {
        return false;
    }
    if (const auto range = VersionRange(condition.AppVersionText)) {
        const auto app = Version::Parse(facts.appVersionName);
        // An app version text that does not parse fails the condition, as it cannot be placed in
        // the range.
        if (!app || Compare(*app, range->lower) < 0 || Compare(*app, range->upper) > 0) {
            engine::log::Info("AdUnit#Condition: AppVersion(" + facts.appVersionName +
                              ") not in range[" + range->lowerText + ", " + range->upperText + "]");
            return false;
        }
    }
    // An unknown media source passes, unlike an unreadable version: only a stored source that is
    // absent from the list fails.
    if (!condition.MediaSource.empty() && !facts.mediaSource.empty() &&
        std::find(condition.MediaSource.begin(), condition.MediaSource.end(), facts.mediaSource) ==
            condition.MediaSource.end()) {
        engine::log::Info("AdUnit#Condition: MediaSource not contains");
        return false;
    }
    engine::log::Info("AdUnit#Condition: All Condition Passed. scene=" + sceneText);
    return true;
}

StrategyParse ParseStrategies(std::string_view text) {
    StrategyParse parse;
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test turns into an error text.
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) {
        parse.error = "the strategy text is not JSON";
        return parse;
    }
    if (!document.is_array()) {
        parse.error = "the strategy text is not a list";
        return parse;
    }
    try {
        // Filled locally and handed over only when each entry has been read, so a failure at the
        // third strategy does not leave the first two in the result.
        std::vector<Strategy> strategies;
        for (std::size_t i = 0; i < document.size(); ++i) {
            strategies.push_back(ReadStrategy(document[i], i));
        }
        parse.strategies = std::move(strategies);
    } catch (const ParseError& error) {
        parse.error = error.why;
    }
    return parse;
}

AdUnitStrategyManager& AdUnitStrategyManager::Instance() {
    static AdUnitStrategyManager manager;
    return manager;
}

std::string AdUnitStrategyManager::getRewardedAdUnitId(std::string_view scene) const {
    engine::log::Info("AdUnit#getRewardedAdUnitId: scene=" + std::string(scene));
    return std::string(DEFAULT_REWARD_UNIT_ID);
}

std::string AdUnitStrategyManager::getInterstitialAdUnitId(std::string_view /*scene*/) const {
    return std::string(DEFAULT_INTERSTITIAL_UNIT_ID);
}

// Units come in strategy order and repeats are kept. The default unit is added only when there are
// no strategies, as with the valid text "[]"; otherwise a caller that also needs the default must
// add it.
std::vector<std::string> AdUnitStrategyManager::getAllRewardedAdUnitId() {
    std::vector<std::string> units;
    if (const auto* strategies = GetStrategies(); strategies != nullptr) {
        for (const Strategy& strategy : *strategies) {
            units.push_back(strategy.UnitIdConfig.Reward);
        }
    }
    if (units.empty()) {
        units.emplace_back(DEFAULT_REWARD_UNIT_ID);
    }
    return units;
}

std::vector<std::string> AdUnitStrategyManager::getAllInterstitialAdUnitId() {
    std::vector<std::string> units;
    if (const auto* strategies = GetStrategies(); strategies != nullptr) {
        for (const Strategy& strategy : *strategies) {
            units.push_back(strategy.UnitIdConfig.Interstitial);
        }
    }
    if (units.empty()) {
        units.emplace_back(DEFAULT_INTERSTITIAL_UNIT_ID);
    }
    return units;
}

std::optional<Strategy> AdUnitStrategyManager::FindStrategy(std::string_view scene) {
    const auto* strategies = GetStrategies();
    if (strategies == nullptr) {
        return std::nullopt;
    }
    // Taken once for the whole search, so all strategies are judged by the same facts.
    const ConditionFacts facts = ConditionFacts::Current();
    for (const Strategy& strategy : *strategies) {
        engine::log::Info("AdUnit#FindStrategy: scene=" + std::string(scene) +
                          ", strategy=" + strategy.Name);
        // The first match wins, so a strategy without conditions hides those after it. The result
        // is a copy and stays valid when the cached list is replaced.
        if (strategy.CheckAllConditionPass(scene, facts)) {
            return strategy;
        }
    }
    return std::nullopt;
}

// The pointer leads into the cache, and a later call that finds a changed text replaces that list.
// Use it at once and do not store it. It is null only if the built-in text fails to parse as well.
const std::vector<Strategy>* AdUnitStrategyManager::GetStrategies() {
    std::string text = CurrentStrategyText();
    if (cachedStrategyConfig && *cachedStrategyConfig == text && cachedStrategyList) {
        return &*cachedStrategyList;
    }
    StrategyParse parse = ParseStrategies(text);
    if (!parse.strategies) {
        engine::log::Warn("AdUnit#GetStrategies: " + parse.error +
                          "; the built-in strategies stand in for it");
        parse = ParseStrategies(BuiltInAdUnitStrategy());
    }
    // The key is the text received, even when the built-in strategies were used for it. The same
    // refused text then hits the cache on the next call and is not parsed and warned about again.
    cachedStrategyConfig = std::move(text);
    cachedStrategyList = std::move(parse.strategies);
    return cachedStrategyList ? &*cachedStrategyList : nullptr;
}

std::optional<Range> AdUnitStrategyManager::ConditionListToRange(
    const std::vector<std::int32_t>& list) {
    if (list.empty()) {
        return std::nullopt;
    }
    // One value is a minimum: {3} becomes [3, 2147483647]. Several values give only their
    // extremes, so {2, 5, 3} becomes [2, 5] and 4 passes although it is not listed.
    if (list.size() == 1) {
        return Range{list.front(), std::numeric_limits<std::int32_t>::max()};
    }
    const auto [low, high] = std::minmax_element(list.begin(), list.end());
    return Range{*low, *high};
}

std::string AdUnitStrategyManager::CurrentStrategyText() {
    return Service<RemoteConfig>::Get().adUnitStrategy();
}

}  // namespace wumble::ads
