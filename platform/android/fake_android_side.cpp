/*
 * Answers the game from preset public fields and writes down what it was asked, so that a test can
 * check both. Each operation except TakeEvents first goes through Note, which appends to `calls`;
 * event methods then also build the event that TakeEvents later hands over. Nothing is logged or
 * written to disk here.
 */
#include "platform/android/fake_android_side.hpp"

#include <utility>

#include "platform/android/android_events.hpp"

namespace platform {

void FakeAndroidSide::Note(std::string name, std::vector<std::string> args) {
    calls.push_back({std::move(name), std::move(args)});
}

std::string FakeAndroidSide::getAvailableDeviceInfo() {
    Note("getAvailableDeviceInfo");
    return token;
}

void FakeAndroidSide::firebaseRecord(std::string_view eventName) {
    Note("firebaseRecord", {std::string(eventName)});
    events.push_back(AnalyticsEvent(eventName, {}));
}

void FakeAndroidSide::firebaseRecord(std::string_view eventName, const AndroidMap& parameters) {
    // A call holds only texts, so the parameters are recorded as JSON, while the event below is
    // built from the typed map. The second argument also tells this overload from the one without
    // parameters.
    Note("firebaseRecord", {std::string(eventName), ParamsToJson(parameters)});
    events.push_back(AnalyticsEvent(eventName, parameters));
}

void FakeAndroidSide::adjustTrackEvent(std::string_view eventToken) {
    Note("adjustTrackEvent", {std::string(eventToken)});
    events.push_back(AttributionEvent(eventToken));
}

void FakeAndroidSide::adjustTrackAdRevenue(double revenue, std::string_view networkName,
                                           std::string_view adUnitId) {
    Note("adjustTrackAdRevenue",
         {FormatDouble(revenue), std::string(networkName), std::string(adUnitId)});
    // Built from the number itself, not from the text recorded in the call.
    events.push_back(RevenueEvent(revenue, networkName, adUnitId));
}

std::string FakeAndroidSide::getCountryCode() {
    Note("getCountryCode");
    return countryCode;
}

void FakeAndroidSide::JumpToGPStore() {
    Note("JumpToGPStore");
}

void FakeAndroidSide::onExceptionLog(std::string_view message, std::string_view stackTrace) {
    Note("onExceptionLog", {std::string(message), std::string(stackTrace)});
}

AndroidAnswer<std::string> FakeAndroidSide::getNetworkOperator() {
    Note("getNetworkOperator");
    return networkOperator;
}

AndroidAnswer<std::string> FakeAndroidSide::getLocaleCountry() {
    Note("getLocaleCountry");
    return localeCountry;
}

std::string FakeAndroidSide::getSystemLanguage() {
    Note("getSystemLanguage");
    return systemLanguage;
}

AndroidAnswer<PackageTimes> FakeAndroidSide::getPackageTimes() {
    Note("getPackageTimes");
    return packageTimes;
}

void FakeAndroidSide::ShowToast(std::string_view text) {
    Note("ShowToast", {std::string(text)});
    // Kept apart from `calls` as well, so a test can compare the texts alone.
    toasts.emplace_back(text);
}

// Not noted in `calls`, so collecting events does not disturb the record. `events` starts empty
// again afterwards.
std::vector<AndroidEvent> FakeAndroidSide::TakeEvents() {
    return std::exchange(events, {});
}

}  // namespace platform
