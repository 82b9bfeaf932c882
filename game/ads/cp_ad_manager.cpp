/*
 * Drives the ad SDK through a cycle of load, show and reload for rewarded videos and
 * interstitials. Initialisation registers the SDK callbacks and then asks for the first ads; a
 * show request either starts a ready ad or starts a load and reports that nothing was shown. The
 * callbacks run the feature's stored actions, record events and leave marks in shared fields:
 * delays and units after a failed load, adCompleted after an ad. FrameCheck picks those marks up,
 * so it has to keep running for retries and the completion event to happen.
 */
#include "game/ads/cp_ad_manager.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/format/format.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/ads/ads_tu_key.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/experiments.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/service.hpp"

namespace wumble::ads {

namespace {

using platform::AdError;
using platform::AdFormat;
using platform::AdInfo;
using Map = UsageAnalytics::Map;

// Stops the build when an edit changes the length of the default key.
static_assert(CPAdManager::kDefaultSdkKey.size() == 86);

// The same text as Ads::kLaunchInterstitialKey. The two must change together, or the preload in
// OnSdkInitialized would look at a different preference from the launch check.
constexpr std::string_view kLaunchInterstitialKey = "shouldShowLaunchInterstialAdsKey";

platform::AdSdk& Sdk() {
    return platform::AdNetwork();
}

bool LaunchPageEnded() {
    return Service<LaunchPage>::Get().IsLaunchPageEnd();
}

void Attribute(std::string_view token) {
    UsageAnalytics::AdjustRecord(token);
}

// The user groups count every displayed and clicked ad.
void CountAdShown() {
    Experiments& experiments = Service<Experiments>::Get();
    experiments.AdShownTimes(experiments.AdShownTimes() + 1);
}

void CountAdClick() {
    Experiments& experiments = Service<Experiments>::Get();
    experiments.AdClickTimes(experiments.AdClickTimes() + 1);
}

// Every callback is optional, and calling an empty std::function throws, so the callbacks go
// through this test.
template <class F, class... Args>
void Call(const F& callback, Args&&... args) {
    if (callback) {
        callback(std::forward<Args>(args)...);
    }
}

}  // namespace

CPAdManager* CPAdManager::instance_ = nullptr;

// A local static is built on first use, so the key can be set before any manager exists and does
// not depend on the order of static initialisation.
std::string& CPAdManager::SdkKey() {
    static std::string key(kDefaultSdkKey);
    return key;
}

// Affects later initialisations only; a manager that is already running has handed its key over.
void CPAdManager::ConfigureSdkKey(std::string key) {
    SdkKey() = key.empty() ? std::string(kDefaultSdkKey) : std::move(key);
}

void CPAdManager::Awake() {
    // The duplicate leaves before Initialise, so it neither starts the SDK again nor replaces the
    // live manager's callbacks.
    if (instance_ != nullptr && instance_ != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    gameObject().persistent(true);
    Initialise();
}

void CPAdManager::OnDestroy() {
    // A destroyed duplicate also gets here and must not clear the live manager's callbacks. For
    // the live one the clearing is essential, since the registered lambdas hold a bare this.
    if (instance_ == this) {
        instance_ = nullptr;
        Sdk().SetCallbacks(AdFormat::Rewarded, {});
        Sdk().SetCallbacks(AdFormat::Interstitial, {});
    }
}

void CPAdManager::Initialise() {
    UsageAnalytics::RecordEvent(UsageConst::MAX_START);
    Attribute(UsageConst::max_start);
    // The initialisation callback is not among those OnDestroy clears, so it holds a weak
    // reference and does nothing once the manager is gone.
    engine::WeakRef<CPAdManager> self(this);
    Sdk().InitializeSdk([self] {
        if (CPAdManager* manager = self.get()) {
            manager->OnSdkInitialized();
        }
    });
    Sdk().SetSdkKey(SdkKey());
}

void CPAdManager::OnSdkInitialized() {
    isInitAdManager = true;
    // Registered before the first loads, so that their results find a handler.
    RegisterCallbacks();
    // Unless the preference is 1, no interstitial is preloaded here; a later show or load request
    // brings the first one.
    if (engine::Prefs().GetInt(kLaunchInterstitialKey, 0) == 1) {
        loadInterstitialAD(AdUnitStrategyManager::DEFAULT_INTERSTITIAL_UNIT_ID);
    }
    loadRewardedAD(AdUnitStrategyManager::DEFAULT_REWARD_UNIT_ID);
}

void CPAdManager::RegisterCallbacks() {
    // The SDK's callbacks end with this manager (OnDestroy clears them).
    platform::AdCallbacks inter;
    // One success ends the back-off: the next failure counts as the first again and waits 2
    // seconds.
    inter.loaded = [this](std::string_view, const AdInfo&) { interstitialRetryAttempt = 0; };
    inter.loadFailed = [this](std::string_view unit, const AdError&) {
        // Every failed interstitial load waits its back-off, the launch interstitial's too.
        BackOff(AdFormat::Interstitial, unit);
    };
    inter.displayed = [this](std::string_view, const AdInfo& info) {
        RecordShown(UsageConst::FB_AD_SHOWN, INTERS, info, false);
        Attribute(UsageConst::ad_shown);
        CountAdShown();
        // An interstitial counts as completed as soon as it is displayed, a rewarded video only
        // when it is hidden.
        adCompleted = true;
    };
    inter.clicked = [this](std::string_view, const AdInfo& info) {
        RecordShown(UsageConst::FB_AD_CLICK, INTERS, info, false);
        Attribute(UsageConst::ad_click);
        CountAdClick();
    };
    inter.displayFailed = [this](std::string_view unit, const AdError&, const AdInfo&) {
        const std::string id(unit);
        loadInterstitialAD(id);
        // The caller waits for its close action; a display that failed closes at once.
        Call(std::exchange(interstitialCloseAction, nullptr), id);
    };
    inter.hidden = [this](std::string_view unit, const AdInfo& info) {
        const std::string id(unit);
        RecordShown(UsageConst::AD_CLOSE, INTERS, info, true);
        // The action is taken out of the member before it runs, so it runs once, and an
        // interstitial it opens can store its own close action without losing it.
        Call(std::exchange(interstitialCloseAction, nullptr), id);
        // While the launch page is still up no replacement is loaded; RetryLoads holds
        // interstitials back by the same test.
        if (LaunchPageEnded()) {
            loadInterstitialAD(id);
        }
    };
    inter.revenuePaid = [](std::string_view, const AdInfo& info) { ReportRevenue("INTER", info); };
    Sdk().SetCallbacks(AdFormat::Interstitial, std::move(inter));

    platform::AdCallbacks rewarded;
    rewarded.loaded = [this](std::string_view, const AdInfo&) { rewardedRetryAttempt = 0; };
    rewarded.loadFailed = [this](std::string_view unit, const AdError&) {
        BackOff(AdFormat::Rewarded, unit);
    };
    rewarded.displayed = [this](std::string_view unit, const AdInfo& info) {
        RecordShown(UsageConst::FB_AD_SHOWN, REWARD, info, false);
        Attribute(UsageConst::ad_shown);
        Call(reward.shown, unit);
        CountAdShown();
    };
    rewarded.clicked = [this](std::string_view unit, const AdInfo& info) {
        RecordShown(UsageConst::FB_AD_CLICK, REWARD, info, false);
        Attribute(UsageConst::ad_click);
        Call(reward.click, unit);
        CountAdClick();
    };
    rewarded.rewarded = [this](std::string_view unit, const AdInfo& info) {
        Map params = {
            {std::string(UsageConst::AD_PLAT), info.networkName},
            {std::string(UsageConst::AD_PLACEMENT_ID), info.placement},
            {std::string(UsageConst::AD_REVENUE), engine::format::PlainDouble(info.revenue)},
            {std::string(UsageConst::AD_UNIT_ID), std::string(unit)},
        };
        if (!currentAdScene.empty()) {
            params.emplace_back(std::string(UsageConst::AD_SCENE_NAME), currentAdScene);
        }
        UsageAnalytics::RecordEvent(UsageConst::FB_AD_REWARD, params);
        // The callbacks stay in place here, because the close action is still due when the video
        // is hidden.
        Call(reward.reward, unit);
    };
    rewarded.displayFailed = [this](std::string_view unit, const AdError& error, const AdInfo&) {
        const std::string id(unit);
        // Emptying reward first ensures that no later callback reaches this request's actions.
        // isShowingReward drops only at the end, so a ShowRewardedAD made from inside the fail
        // action returns at once.
        const RewardedCallbacks done = std::exchange(reward, {});
        Call(done.fail, id, error.code);
        loadRewardedAD(id);
        isShowingReward = false;
    };
    rewarded.hidden = [this](std::string_view unit, const AdInfo& info) {
        const std::string id(unit);
        RecordShown(UsageConst::AD_CLOSE, REWARD, info, true);
        // Same order as after a failed display: callbacks out, close action, reload, and only then
        // is the next rewarded video admitted.
        const RewardedCallbacks done = std::exchange(reward, {});
        Call(done.close, id);
        loadRewardedAD(id);
        adCompleted = true;
        isShowingReward = false;
    };
    rewarded.revenuePaid = [](std::string_view, const AdInfo& info) {
        ReportRevenue(REWARD, info);
    };
    Sdk().SetCallbacks(AdFormat::Rewarded, std::move(rewarded));
}

void CPAdManager::FrameCheck() {
    // A positive delay means a load has failed since the last check. The routine takes the delay
    // and the units with it, and the reset to zero keeps the next frame from starting it again.
    if (loadRewardAdDelaySeconds > 0.0f) {
        StartRoutine(RetryLoads(AdFormat::Rewarded, loadRewardAdDelaySeconds,
                                std::exchange(loadRewardAdDelayUnitIds, {})));
        loadRewardAdDelaySeconds = 0.0f;
    }
    if (loadInterstitialAdDelaySeconds > 0.0f) {
        StartRoutine(RetryLoads(AdFormat::Interstitial, loadInterstitialAdDelaySeconds,
                                std::exchange(loadInterstitialAdDelayUnitIds, {})));
        loadInterstitialAdDelaySeconds = 0.0f;
    }
    if (adCompleted) {
        // Cleared before the dispatch, so a completion that a listener causes is kept for the next
        // check. Being a flag, it merges several completions between two checks into one event.
        adCompleted = false;
        EventManager::Instance().DispatchEvent(EventDefine::ADVideoComplete, this);
    }
}

// The units are taken by value because the coroutine outlives the call that starts it; a reference
// would dangle after the wait.
engine::Routine CPAdManager::RetryLoads(AdFormat format, float delay,
                                        std::vector<std::string> units) {
    co_await engine::WaitForSeconds(delay);
    // Rewarded units are always requested again. An interstitial whose wait ends during the launch
    // page is skipped and not rescheduled here.
    for (const std::string& unit : units) {
        if (format == AdFormat::Rewarded) {
            loadRewardedAD(unit);
        } else if (LaunchPageEnded()) {
            loadInterstitialAD(unit);
        }
    }
}

void CPAdManager::BackOff(AdFormat format, std::string_view unit) {
    const bool rewarded = format == AdFormat::Rewarded;
    // The count belongs to the format, not the unit, so failures of different units of one format
    // add up.
    std::int32_t& attempt = rewarded ? rewardedRetryAttempt : interstitialRetryAttempt;
    const std::int32_t limit = rewarded ? maxRewardedRetryAttempt : maxInterstitialRetryAttempt;
    ++attempt;
    // With the limit of 10, failures 1 to 9 wait 2, 4, 8 and so on up to 512 seconds, and the
    // tenth schedules nothing. Show requests can still start a load after that, and a successful
    // one resets the count.
    if (attempt >= limit) {
        return;
    }
    (rewarded ? loadRewardAdDelaySeconds : loadInterstitialAdDelaySeconds) =
        std::ldexp(1.0f, attempt);
    auto& pending = rewarded ? loadRewardAdDelayUnitIds : loadInterstitialAdDelayUnitIds;
    // Several failures before the next check share one list and the latest delay; a unit that
    // failed twice is requested once.
    if (std::find(pending.begin(), pending.end(), unit) == pending.end()) {
        pending.emplace_back(unit);
    }
}

void CPAdManager::loadRewardedAD(std::string_view unitId) {
    // A ready ad needs no request, and leaving here also keeps the query event and the attribution
    // count to real loads.
    if (Sdk().IsReady(AdFormat::Rewarded, unitId)) {
        return;
    }
    Map params = {{std::string(UsageConst::AD_TYPE), std::string(REWARD)},
                  {std::string(UsageConst::AD_UNIT_ID), std::string(unitId)}};
    // This is the scene of the ad shown last, of either format, and it is empty until the first
    // show.
    if (!currentAdScene.empty()) {
        params.emplace_back(std::string(UsageConst::AD_SCENE_NAME), currentAdScene);
    }
    UsageAnalytics::RecordEvent(UsageConst::FB_AD_QUERY, params);
    Attribute(UsageConst::ad_request);
    Sdk().Load(AdFormat::Rewarded, unitId);
}

void CPAdManager::loadInterstitialAD(std::string_view unitId) {
    if (Sdk().IsReady(AdFormat::Interstitial, unitId)) {
        return;
    }
    Map params = {{std::string(UsageConst::AD_TYPE), std::string(INTERS)},
                  {std::string(UsageConst::AD_UNIT_ID), std::string(unitId)}};
    if (!currentAdScene.empty()) {
        params.emplace_back(std::string(UsageConst::AD_SCENE_NAME), currentAdScene);
    }
    UsageAnalytics::RecordEvent(UsageConst::FB_AD_QUERY, params);
    Attribute(UsageConst::ad_request);
    Sdk().Load(AdFormat::Interstitial, unitId);
}

void CPAdManager::ShowRewardedAD(std::string_view scene, RewardedCallbacks callbacks) {
    // During a rewarded video a further request is dropped without calling any of its callbacks,
    // fail included.
    if (isShowingReward) {
        return;
    }
    const std::string unit = AdsTuKey::RewardedAdUnitId(scene);
    Map params = {{std::string(UsageConst::AD_TYPE), std::string(REWARD)},
                  {std::string(UsageConst::AD_UNIT_ID), unit}};
    if (!scene.empty()) {
        params.emplace_back(std::string(UsageConst::AD_SCENE_NAME), std::string(scene));
    }
    UsageAnalytics::RecordEvent(UsageConst::AD_SHOULD_SHOW, params);
    Attribute(UsageConst::ad_should_show);
    if (Sdk().IsReady(AdFormat::Rewarded, unit)) {
        // Callbacks, flag and scene are set before Show, because the SDK's display callbacks read
        // them.
        reward = std::move(callbacks);
        isShowingReward = true;
        currentAdScene = std::string(scene);
        Sdk().Show(AdFormat::Rewarded, unit, scene);
        return;
    }
    // The load serves a later request; this one does not wait for it and fails at once with code
    // 0.
    loadRewardedAD(unit);
    Call(callbacks.fail, unit, 0);
}

bool CPAdManager::showInterstitialAD(std::string_view scene,
                                     std::function<void(std::string_view)> close) {
    const std::string unit = AdsTuKey::InterstitiaAdUnitId(scene);
    Map params = {{std::string(UsageConst::AD_TYPE), std::string(INTERS)},
                  {std::string(UsageConst::AD_UNIT_ID), unit}};
    if (!scene.empty()) {
        params.emplace_back(std::string(UsageConst::AD_SCENE_NAME), std::string(scene));
    }
    UsageAnalytics::RecordEvent(UsageConst::AD_SHOULD_SHOW, params);
    Attribute(UsageConst::ad_should_show);
    // On false, close is discarded without being called, so the caller has to carry on by itself.
    // On true, it runs when the ad is hidden or fails to display.
    if (!Sdk().IsReady(AdFormat::Interstitial, unit)) {
        loadInterstitialAD(unit);
        return false;
    }
    currentAdScene = std::string(scene);
    interstitialCloseAction = std::move(close);
    Sdk().Show(AdFormat::Interstitial, unit, scene);
    return true;
}

void CPAdManager::showLaunchInterstitialAds(std::string_view scene) {
    // Set before the attempt, so it records that the launch interstitial was asked for, even if
    // none was ready.
    hasShownLaunchInterstitialAd = true;
    showInterstitialAD(scene, nullptr);
}

void CPAdManager::RecordShown(std::string_view event, std::string_view type, const AdInfo& info,
                              bool sceneOnlyWhenSet) {
    Map params = {
        {std::string(UsageConst::AD_PLAT), info.networkName},
        {std::string(UsageConst::AD_PLACEMENT_ID), info.placement},
        {std::string(UsageConst::AD_REVENUE), engine::format::PlainDouble(info.revenue)},
        {std::string(UsageConst::AD_TYPE), std::string(type)},
        {std::string(UsageConst::AD_UNIT_ID), info.adUnitIdentifier},
    };
    // Display and click events carry the scene even when it is empty; close events pass true and
    // then leave it out.
    if (!sceneOnlyWhenSet || !currentAdScene.empty()) {
        params.emplace_back(std::string(UsageConst::AD_SCENE_NAME), currentAdScene);
    }
    UsageAnalytics::RecordEvent(event, params);
}

void CPAdManager::ReportRevenue(std::string_view format, const AdInfo& info) {
    // The revenue goes in as a number here, while the other events send it as text.
    UsageAnalytics::RecordEvent("ad_impression", {
                                                     {"ad_platform", "AppLovin"},
                                                     {"ad_source", info.networkName},
                                                     {"ad_unit_name", info.adUnitIdentifier},
                                                     {"ad_format", std::string(format)},
                                                     {"value", info.revenue},
                                                     {"currency", "USD"},
                                                 });
    // The same amount is also reported to attribution, with its network and unit.
    UsageAnalytics::AdjustRecordAdRevenue(info.revenue, info.networkName, info.adUnitIdentifier);
}

}  // namespace wumble::ads
