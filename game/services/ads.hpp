#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace wumble {

// What a feature passes for one rewarded video (Ads.ShowRewardedAD). Each callback receives the
// ad unit id; any may be empty. For one request either `fail` runs alone (no video was ready, or
// it failed to display: with the network's error code, 0 when none was ready), or `shown` runs
// first, `click` any number of times, `reward` when the network grants the reward (features pay
// out here) and `close` when the video is dismissed (features tidy up here).
struct RewardedCallbacks {
    std::function<void(std::string_view unit)> shown;
    std::function<void(std::string_view unit)> click;
    std::function<void(std::string_view unit)> close;
    std::function<void(std::string_view unit)> reward;
    std::function<void(std::string_view unit, std::int32_t code)> fail;
};

// Rewarded videos and interstitials (the ad manager, its placements and pacing). Placements are
// the scene names of the ad catalogue ("orchel_new_kennel_R"). While absent no video is ready and
// no interstitial shows.
class Ads {
  public:
    static constexpr std::string_view kName = "Ads";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Ads() = default;
    // Shows a rewarded video for `placement`. A request made while another video is on screen is
    // dropped without any callback.
    virtual void ShowRewardedAD(std::string_view placement, RewardedCallbacks callbacks) = 0;
    // The same for a feature that only pays or fails: `reward` runs when the reward is granted,
    // `fail` when no video could be shown; neither runs when the player closes a video that
    // withheld its reward.
    virtual void ShowRewardedAD(std::string_view placement, std::function<void()> reward,
                                std::function<void()> fail) = 0;
    // Starts an interstitial for `placement`; true when one started. `close` (may be empty) runs
    // with the unit id when that interstitial closes; it never runs when none started.
    virtual bool showInterstitialAD(std::string_view placement,
                                    std::function<void(std::string_view unit)> close) = 0;
    // The after-cash-gain interstitial; `onClose` runs when it closes (at once when none shows).
    virtual void TryShowInterAfterCashGain(std::function<void()> onClose) = 0;
    // Tries an interstitial after a dialog closed.
    virtual void TryShowAfterDialogClose() = 0;
    // A web page (or the welfare center) opened: the next TryShowInterAdAfterWebClose may show.
    virtual void ReadyForWebCloseInterAd() = 0;
    // Tries an interstitial after a web page closed; `onClose` runs only when one shows and
    // closes.
    virtual void TryShowInterAdAfterWebClose(std::function<void()> onClose) = 0;
    // The launch page ended: from the second start on, an interstitial for `placement`.
    virtual void showLaunchInterstitialAds(std::string_view placement) = 0;
    // Loads the default interstitial unit (the player entered a higher user group).
    virtual void requestIntersAD() = 0;

  protected:
    Ads() = default;
    Ads(const Ads&) = default;
    Ads& operator=(const Ads&) = default;
};

class Ads::Null : public Ads {
  public:
    void ShowRewardedAD(std::string_view /*placement*/, RewardedCallbacks callbacks) override {
        if (callbacks.fail) {
            callbacks.fail({}, 0);
        }
    }
    void ShowRewardedAD(std::string_view /*placement*/, std::function<void()> /*reward*/,
                        std::function<void()> fail) override {
        if (fail) {
            fail();
        }
    }
    bool showInterstitialAD(std::string_view /*placement*/,
                            std::function<void(std::string_view)> /*close*/) override {
        return false;
    }
    void TryShowInterAfterCashGain(std::function<void()> onClose) override {
        if (onClose) {
            onClose();
        }
    }
    void TryShowAfterDialogClose() override {}
    void ReadyForWebCloseInterAd() override {}
    void TryShowInterAdAfterWebClose(std::function<void()> /*onClose*/) override {}
    void showLaunchInterstitialAds(std::string_view /*placement*/) override {}
    void requestIntersAD() override {}
};

}  // namespace wumble
