#pragma once

#include <functional>
#include <string_view>

namespace wumble {

// Rewarded videos and interstitial pacing (the ad manager and its placements). While absent no
// video is ready and no interstitial shows.
class Ads {
  public:
    static constexpr std::string_view kName = "Ads";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Ads() = default;
    // Shows a rewarded video for `placement`; exactly one of `reward` and `fail` runs, later or at
    // once. The ad keeps both until the video ends.
    virtual void ShowRewardedAD(std::string_view placement, std::function<void()> reward,
                                std::function<void()> fail) = 0;
    // The after-cash-gain interstitial; `onClose` runs when it closes (at once when none shows).
    virtual void TryShowInterAfterCashGain(std::function<void()> onClose) = 0;
    // Tries an interstitial after a dialog closed.
    virtual void TryShowAfterDialogClose() = 0;
    // Loads the default interstitial unit (asked when the player enters user group B).
    virtual void requestIntersAD() = 0;

  protected:
    Ads() = default;
    Ads(const Ads&) = default;
    Ads& operator=(const Ads&) = default;
};

class Ads::Null : public Ads {
  public:
    void ShowRewardedAD(std::string_view /*placement*/, std::function<void()> /*reward*/,
                        std::function<void()> fail) override {
        if (fail) {
            fail();
        }
    }
    void TryShowInterAfterCashGain(std::function<void()> onClose) override {
        if (onClose) {
            onClose();
        }
    }
    void TryShowAfterDialogClose() override {}
    void requestIntersAD() override {}
};

}  // namespace wumble
