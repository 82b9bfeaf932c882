#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "game/services/ads.hpp"
#include "platform/ads/ad_sdk.hpp"

namespace wumble::ads {

// The one place that talks to the ad SDK (platform::AdNetwork()). It initialises the SDK, keeps
// one rewarded video and one interstitial of the default units loaded, retries failed loads with
// exponential back-off, shows ads on request and turns the SDK's callbacks into the features'
// callbacks, analytics and attribution events, revenue reports and the user groups' ad counters.
// One live instance: a second one destroys its object. Main thread only.
class CPAdManager final : public engine::Component {
  public:
    static constexpr std::string_view REWARD = "REWARDED";
    static constexpr std::string_view INTERS = "INTERSTITIAL";
    static constexpr std::int32_t kMaxRetryAttempt = 10;
    // The SDK key when the ad settings name none: 86 letters, digits, "-" and "_".
    static constexpr std::string_view kDefaultSdkKey =
        "wumble-simulated-sdkkey_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

    [[nodiscard]] static CPAdManager* Instance() { return instance_; }

    bool isInitAdManager = false;
    std::int32_t interstitialRetryAttempt = 0;
    std::int32_t rewardedRetryAttempt = 0;
    std::int32_t maxInterstitialRetryAttempt = kMaxRetryAttempt;
    std::int32_t maxRewardedRetryAttempt = kMaxRetryAttempt;
    float loadInterstitialAdDelaySeconds = 0.0f;
    float loadRewardAdDelaySeconds = 0.0f;
    std::vector<std::string> loadInterstitialAdDelayUnitIds;
    std::vector<std::string> loadRewardAdDelayUnitIds;
    bool hasShownLaunchInterstitialAd = false;
    std::function<void(std::string_view)> interstitialCloseAction;
    RewardedCallbacks reward;
    bool adCompleted = false;
    bool isShowingReward = false;
    std::string currentAdScene;

    // The key every manager hands to the SDK at initialisation (a setting; never logged);
    // kDefaultSdkKey until set.
    static void ConfigureSdkKey(std::string key);

    void Awake() override;
    void OnDestroy() override;
    // The frame's check: starts the pending load retries and turns a finished ad into the
    // ADVideoComplete event. The Ads object runs it every frame, after the SDK's callbacks, so
    // that the one component with a frame of its own carries the ads' whole frame.
    void FrameCheck();

    void ShowRewardedAD(std::string_view scene, RewardedCallbacks callbacks);
    bool showInterstitialAD(std::string_view scene, std::function<void(std::string_view)> close);
    void loadRewardedAD(std::string_view unitId);
    void loadInterstitialAD(std::string_view unitId);
    void showLaunchInterstitialAds(std::string_view scene);

  private:
    void Initialise();
    void OnSdkInitialized();
    void RegisterCallbacks();
    void BackOff(platform::AdFormat format, std::string_view unit);
    engine::Routine RetryLoads(platform::AdFormat format, float delay,
                               std::vector<std::string> units);
    void RecordShown(std::string_view event, std::string_view type, const platform::AdInfo& info,
                     bool sceneOnlyWhenSet);
    static void ReportRevenue(std::string_view format, const platform::AdInfo& info);

    static CPAdManager* instance_;
    static std::string& SdkKey();
};

}  // namespace wumble::ads
