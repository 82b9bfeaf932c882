#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace wumble {

// Analytics parameters: name → text value.
using EconomyAnalyticsParams = std::map<std::string, std::string, std::less<>>;

// Posts the account sync through the typed request path.
void DefaultSyncUserData(float cashBalance, float maxCash);

// Calls from the ledgers into features that live in other folders or later issues. Each member
// is named after its owner and the operation the owner names; its default answers what the owner
// answers while it does not exist: nothing is recorded, no dialog opens, remote
// configuration gives its in-app default. Owners install their functions at start-up
// (EconomySeams::Instance()).
struct EconomySeams {
    // Analytics front: an event with parameters.
    struct {
        std::function<void(std::string_view, const EconomyAnalyticsParams&)> RecordEvent =
            [](std::string_view, const EconomyAnalyticsParams&) {};
    } UsageAnalytics;

    // Account sync of the balance and the cap: by default the game server's account sync
    // (SyncUserDataToServer: no retries, the answer only logged).
    struct {
        std::function<void(float cashBalance, float maxCash)> SyncUserData = DefaultSyncUserData;
    } NetManager;

    // Fortune creature checks after a merge, in this order.
    struct {
        std::function<void(std::int32_t level, bool isFirstBuild)> showExperienceFortuneDog =
            [](std::int32_t, bool) {};
        std::function<void()> generalFortuneDog = [] {};
    } FortuneDogHelper;

    // Remote configuration: whether the rating dialog may be shown (in-app default: no).
    struct {
        std::function<bool()> shouldShowEvaluateDialog = [] { return false; };
    } RemoteConfigManager;

    // The rating dialog opens.
    struct {
        std::function<void()> Open = [] {};
    } EvaluateDialog;

    // The trail effect of a cash gain (towards the cash label).
    struct {
        std::function<void()> Show = [] {};
    } TrailEffect;

    // The after-cash-gain interstitial; `onClose` runs when it closes (at once when none shows).
    struct {
        std::function<void(std::function<void()> onClose)> TryShowInterAfterCashGain =
            [](std::function<void()> onClose) {
                if (onClose) {
                    onClose();
                }
            };
    } InterAdDelegate;

    // The pointing-hand guide on the scene object of that name.
    struct {
        std::function<void(std::string_view objectName)> Show = [](std::string_view) {};
    } HollowHandUI;

    // A light haptic pulse.
    struct {
        std::function<void()> LightImpact = [] {};
    } Haptic;

    // The process's seams.
    static EconomySeams& Instance();
};

// What analytics carry as "user_id" for the player's token: the first 32 hexadecimal digits of
// its SHA-256, so that the token itself never leaves through analytics.
[[nodiscard]] std::string AnalyticsUserId(std::string_view token);

}  // namespace wumble
