#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "engine/scene/component.hpp"
#include "game/services/remote_config.hpp"

namespace wumble::ads {

// Decides whether an interstitial is due at three moments of play (a dialog closed, a web page
// closed, a cash reward was claimed), pacing them by user group and the remote intervals. One
// persistent instance.
class InterAdDelegate final : public engine::Component {
  public:
    using CloseAction = std::function<void(std::string_view unit)>;

    [[nodiscard]] static InterAdDelegate* Instance() { return instance_; }

    // Engine time of the last paced interstitial, in seconds.
    double LastTime = -99999.0;
    bool readyShowWebCloseInterAd = false;

    void Awake() override;
    void OnDestroy() override;

    // A dialog closed: due for group A after intervalA and group B after intervalB since the
    // last paced interstitial. `close` runs when the interstitial closes, or at once with "" when
    // none starts.
    void TryShowInterAdAfterDialogClose(CloseAction close);
    // A web page (or the welfare center) opened.
    void ReadyForWebCloseInterAd() { readyShowWebCloseInterAd = true; }
    // A web page closed: due for group A after intervalA, only once per ReadyForWebCloseInterAd.
    // `close` runs only when an interstitial starts and closes.
    void TryShowInterAdAfterWebClose(CloseAction close);
    // A cash reward was claimed: due for groups A and B at any time; the paced time stays.
    // `close` as after a dialog.
    void TryShowInterAfterCashGain(CloseAction close);

    // The spacing in force: the remote intervals, or the in-app defaults (logged) when they
    // cannot be read.
    [[nodiscard]] static AdIntervalBean adIntervalBean();

  private:
    [[nodiscard]] double Elapsed() const;
    static InterAdDelegate* instance_;
};

}  // namespace wumble::ads
