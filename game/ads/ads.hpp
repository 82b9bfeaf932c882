#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/services/ads.hpp"
#include "game/services/service.hpp"

namespace platform {
class AdSdk;
class SimulatedAdNetwork;
}  // namespace platform

namespace wumble::ads {

class CPAdManager;
class InterAdDelegate;

// The front door every feature asks for a rewarded video or an interstitial, installed as the
// Ads service while its object lives. In front of the ad manager it keeps two rules: the one-time
// hint to organic players before their first ad, and the launch interstitial from the second
// start on. Its object creates the ad manager (from the "CPAdManager" template) and the pacing
// delegate as children, and hands the simulated network's showing ad to the "SimulatedAd"
// screen.
class Ads final : public engine::Component, public wumble::Ads {
  public:
    static constexpr std::string_view kAdHintShown = "kAdHintShown";
    static constexpr std::string_view kLaunchInterstitialKey = "shouldShowLaunchInterstialAdsKey";
    static constexpr std::string_view kHintText = "Engagement with AD will not be rewarded extra.";
    static constexpr std::string_view kHintTitle = "Notice";

    [[nodiscard]] static Ads* Instance() { return instance_; }

    void Awake() override;
    // The ads' frame: the SDK delivers its due callbacks, the ad manager checks its retries and
    // finished ads, the "SimulatedAd" screen follows the simulated network.
    void Update() override;
    void OnDestroy() override;

    // Organic players who were never shown the hint.
    [[nodiscard]] static bool ShouldShowAdHint();
    // False on the very first check of an installation (which flips the key), true afterwards.
    [[nodiscard]] static bool shouldShowLaunchInterstitialAd();

    void ShowRewardedAD(std::string_view placement, RewardedCallbacks callbacks) override;
    void ShowRewardedAD(std::string_view placement, std::function<void()> reward,
                        std::function<void()> fail) override;
    // An organic player on a fresh install never gets one; when the hint is due it shows
    // instead and the interstitial is dropped (false).
    bool showInterstitialAD(std::string_view placement,
                            std::function<void(std::string_view unit)> close) override;
    void TryShowInterAfterCashGain(std::function<void()> onClose) override;
    void TryShowAfterDialogClose() override;
    void ReadyForWebCloseInterAd() override;
    void TryShowInterAdAfterWebClose(std::function<void()> onClose) override;
    void showLaunchInterstitialAds(std::string_view placement) override;
    void requestIntersAD() override;

  private:
    static void OpenHint(std::function<void()> onClose);
    void ShowSimulatedAd();

    static Ads* instance_;
    ServiceHandle<wumble::Ads> installed_;
    // The SDK last seen and, when it is the simulated network, the same object as one.
    const platform::AdSdk* sdkSeen_ = nullptr;
    const platform::SimulatedAdNetwork* simulated_ = nullptr;
    engine::WeakRef<CPAdManager> manager_{engine::kOptionalReference};
    engine::WeakRef<InterAdDelegate> delegate_{engine::kOptionalReference};
};

// Registers the "CPAdManager" template and builds the persistent "Ads" object with its children
// and the "SimulatedAd" screen, once per process.
void BuildAdObjects(engine::Scene& scene);

}  // namespace wumble::ads
