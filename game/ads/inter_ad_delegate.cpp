/*
 * Gates interstitials at three points of play. Each entry point reads the player's group and the
 * time since LastTime, logs the decision, and asks Ads for a placement only when one is due. The
 * dialog and web paths share LastTime, so an ad started by one delays the other, while the cash
 * path only logs the elapsed time.
 */
#include "game/ads/inter_ad_delegate.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/game_object.hpp"
#include "game/ads/ads.hpp"
#include "game/ads/ads_tu_key.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"

namespace wumble::ads {

namespace {

void LogCheck(std::string_view check, bool result, double elapsed, UserGroup group) {
    engine::log::Info(std::string(check) + ", result=" + (result ? "True" : "False") +
                      ", timeSpan=" + engine::format::PlainDouble(elapsed) +
                      ", userGroup=" + std::string(UserGroupName(group)));
}

// False means either that no Ads exists or that it declined to show; callers handle both alike.
bool Show(std::string_view scene, InterAdDelegate::CloseAction close) {
    Ads* front = Ads::Instance();
    return front != nullptr && front->showInterstitialAD(scene, std::move(close));
}

}  // namespace

InterAdDelegate* InterAdDelegate::instance_ = nullptr;

void InterAdDelegate::Awake() {
    if (instance_ != nullptr && instance_ != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    gameObject().persistent(true);
}

void InterAdDelegate::OnDestroy() {
    // A duplicate that Awake destroyed also ends up here, and must not clear the pointer to the
    // surviving instance.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

AdIntervalBean InterAdDelegate::adIntervalBean() {
    if (const auto interval = Service<RemoteConfig>::Get().adIntervalData()) {
        return *interval;
    }
    engine::log::Warn("kIntervalAdExperience cannot be read; the in-app intervals pace the ads");
    return AdIntervalBean{};
}

double InterAdDelegate::Elapsed() const {
    // The starting LastTime of -99999 makes the first check pass easily: at time 10 the result is
    // 100009. The absolute value keeps the gap positive even if the clock reads less than
    // LastTime.
    return std::abs(engine::Time::Instance().time() - LastTime);
}

void InterAdDelegate::TryShowInterAdAfterDialogClose(CloseAction close) {
    const UserGroup group = Service<Experiments>::Get().GetUserGroup();
    const AdIntervalBean interval = adIntervalBean();
    const double elapsed = Elapsed();
    const bool due = (group == UserGroup::A && elapsed >= interval.intervalA) ||
                     (group == UserGroup::B && elapsed >= interval.intervalB);
    LogCheck("CheckDialogCloseAdShow", due, elapsed, group);
    // `close` is passed as a copy because the fallback below still needs it when nothing starts.
    if (due && Show(AdsTuKey::orchel_popup_close_F, close)) {
        LastTime = engine::Time::Instance().time();
    } else if (close) {
        close("");
    }
}

void InterAdDelegate::TryShowInterAdAfterWebClose(CloseAction close) {
    if (!readyShowWebCloseInterAd) {
        return;
    }
    // Cleared before the interval test, so a page closed too early still uses up its one chance.
    readyShowWebCloseInterAd = false;
    const UserGroup group = Service<Experiments>::Get().GetUserGroup();
    const AdIntervalBean interval = adIntervalBean();
    const double elapsed = Elapsed();
    const bool due = group == UserGroup::A && elapsed >= interval.intervalA;
    LogCheck("CheckWebCloseAdShow", due, elapsed, group);
    if (due && Show(AdsTuKey::wumble_back_F, std::move(close))) {
        LastTime = engine::Time::Instance().time();
    }
}

void InterAdDelegate::TryShowInterAfterCashGain(CloseAction close) {
    const UserGroup group = Service<Experiments>::Get().GetUserGroup();
    const double elapsed = Elapsed();
    const bool due = group == UserGroup::A || group == UserGroup::B;
    LogCheck("CheckCashGainAdShow", due, elapsed, group);
    if (due && Show(AdsTuKey::orchel_merge_cash_claim_F, close)) {
        // Returns without touching LastTime, so a cash ad does not postpone the paced ones.
        return;
    }
    if (close) {
        close("");
    }
}

}  // namespace wumble::ads
