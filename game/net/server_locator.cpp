/*
 * Picks which of two server hosts the game talks to. constant::server() asks getServerRegion(),
 * which answers from the preference store when a region is kept there and otherwise decides from
 * install state, operator code and locale, then stores the result. A failed operator or locale
 * query becomes a logged warning and an empty string, which the mapping reads as unknown.
 */
#include "game/net/server_locator.hpp"

#include <algorithm>
#include <cctype>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/net_context.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {

const std::set<std::string, std::less<>> ServerLocator::MCC_AP = {
    "528", "456", "460", "514", "404", "405", "510", "440", "441", "450",
    "457", "502", "414", "515", "525", "466", "520", "452", "505", "454"};

const std::set<std::string, std::less<>> ServerLocator::COUNTRY_CODE_AP = {
    "BN", "KH", "CN", "TL", "IN", "ID", "JP", "KR", "LA",
    "MY", "MM", "PH", "SG", "TW", "TH", "VN", "AU", "HK"};

std::int32_t ServerLocator::getServerRegion() {
    const std::int32_t stored = engine::Prefs().GetInt(PREF_KEY_SERVER_REGION, -1);
    // An absent key reads as -1 and fails this test, as does a stored 0, so both lead to a new
    // choice.
    if (stored >= 1) {
        engine::log::Info("ServerLocator Persistent Region " + std::to_string(stored));
        return stored == 2 ? 2 : 1;
    }
    // The result must be stored: after an app update isNewUser() turns false, and an installation
    // in Japan would otherwise move from region 1 to 2.
    const std::int32_t region = AppUtility::isNewUser() ? 1 : getServerRegion(MCC(), CountryCode());
    engine::Prefs().SetInt(PREF_KEY_SERVER_REGION, region);
    engine::log::Info("ServerLocator Choose region: " + std::to_string(region));
    return region;
}

std::int32_t ServerLocator::getServerRegion(std::string_view mcc, std::string_view countryCode) {
    if (!mcc.empty()) {
        // The operator wins over the locale: "310" with "JP" gives 1, "440" with "US" gives 2.
        return MCC_AP.contains(mcc) ? 2 : 1;
    }
    if (countryCode.empty()) {
        return 1;
    }
    std::string upper(countryCode);
    // The set compares exactly, so "jp" must become "JP" to match. The unsigned char parameter
    // keeps negative values, which are undefined for std::toupper, out of the call.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return COUNTRY_CODE_AP.contains(upper) ? 2 : 1;
}

std::string ServerLocator::MCC() {
    platform::AndroidSide* activity = ActivityContext();
    if (activity == nullptr) {
        engine::log::Warn("get MCC: exception no current activity");
        return "";
    }
    const auto answer = activity->getNetworkOperator();
    if (!answer.value) {
        engine::log::Warn("get MCC: exception " + answer.error);
        return "";
    }
    // "44010" gives "440"; a shorter code gives "", which leaves the choice to the country.
    return answer.value->size() > 2 ? answer.value->substr(0, 3) : "";
}

std::string ServerLocator::CountryCode() {
    platform::AndroidSide* activity = ActivityContext();
    if (activity == nullptr) {
        engine::log::Warn("get CountryCode: exception no current activity");
        return "";
    }
    const auto answer = activity->getLocaleCountry();
    if (!answer.value) {
        engine::log::Warn("get CountryCode: exception " + answer.error);
        return "";
    }
    return *answer.value;
}

platform::AndroidSide* ServerLocator::ActivityContext() {
    return &platform::Android();
}

namespace appinfo {

bool isNewUser() {
    platform::AndroidSide* activity = ServerLocator::ActivityContext();
    if (activity == nullptr) {
        return false;
    }
    const auto times = activity->getPackageTimes();
    return times.value && times.value->firstInstallTime == times.value->lastUpdateTime;
}

}  // namespace appinfo

namespace constant {

std::string server() {
    const NetSettings& settings = NetContext::Instance().Settings();
    // This call can also make and store the choice, not just read it.
    return ServerLocator::getServerRegion() == 2 ? settings.server_host_ap
                                                 : settings.server_host_us;
}

}  // namespace constant

}  // namespace wumble
