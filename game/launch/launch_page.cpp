/*
 * Runs the launch page from its first frame to the hand-over to the board. With consent stored the
 * bar starts by itself; otherwise it waits for the accept tap. Beside this, a routine waits for
 * the player's token and then asks for the resource information. The two meet at the end of the
 * bar, which holds until that information is answered and then calls OnProgressEnd, where the page
 * hides and the finish event goes out.
 */
#include "game/launch/launch_page.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/ads/ads_tu_key.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/app_utility.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/ads.hpp"
#include "game/services/remote_resources.hpp"
#include "game/services/web_pages.hpp"
#include "game/ui/sound_manager.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble::launch {

namespace {

void SetWidth(engine::GameObject* object, float width) {
    if (object == nullptr) {
        return;
    }
    engine::RectTransform& t = object->transform();
    t.size({width, t.size().y});
}

}  // namespace

// --- LaunchProgress ---

void LaunchProgress::DoProgress(std::function<void()> onProgressEnd) {
    // Two runs at once would pull the bar back and forth and call their end callbacks separately.
    StopRoutine(running_);
    running_ = StartRoutine(Run(std::move(onProgressEnd)));
}

engine::Routine LaunchProgress::Run(std::function<void()> onProgressEnd) {
    SetProgress(0.0f);
    co_await engine::WaitForSeconds(kStepSeconds);
    float total = 0.0f;
    for (;;) {
        // Steps of 0.008 to 0.01 need about 100 to 125 draws to reach 1. With a 0.05 s pause
        // between them and one at either end, the bar takes roughly 5 to 6.3 seconds of game time.
        total += engine::Random::Instance().Range(kMinStep, kMaxStep);
        SetProgress(total);
        if (total >= 1.0f) {
            break;
        }
        co_await engine::WaitForSeconds(kStepSeconds);
    }
    co_await engine::WaitForSeconds(kStepSeconds);
    // Raised just for this wait; `launch wait` reads it to tell when it should pause in real time
    // instead of stepping frames.
    waiting_ = true;
    co_await WaitForResourcesInfo();
    waiting_ = false;
    if (onProgressEnd) {
        onProgressEnd();
    }
}

void LaunchProgress::SetProgress(float p) {
    // Written as a negated range test so that NaN is refused too; `p < 0 || p > 1` would let it
    // through.
    if (!(p >= 0.0f && p <= 1.0f)) {
        return;
    }
    progress_ = p;
    SetWidth(progressFg.get(), maxLength * p);
    SetWidth(mask.get(), maxLength * p);
}

void LaunchProgress::SetCurrent(std::int32_t c) {
    if (c < 0) {
        return;
    }
    if (max <= 0) {
        SetProgress(0.0f);
        return;
    }
    // The casts avoid integer division: 3 of 4 shows 0.75, not 0. 5 of 4 gives 1.25, which
    // SetProgress would ignore, hence the cap to 1.
    SetProgress(std::min(1.0f, static_cast<float>(c) / static_cast<float>(max)));
}

// --- LoadingUI ---

void LoadingUI::Start() {
    engine::GameObject* spinner = loading.get();
    engine::Runtime* host = runtime();
    if (spinner == nullptr || host == nullptr) {
        return;
    }
    // Linear easing and a full relative turn make the restart invisible: each loop ends at the
    // angle where the next begins, at the same speed.
    engine::DORotate(host->tweens(), spinner->transform(), -360.0f, kTurnSeconds)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart)
        .SetTarget(&spinner->transform());
}

// --- The waits ---

namespace {

// The token check of WaitForToken: times are the engine's real time since start-up.
struct TokenCheck {
    double start = 0.0;
    double timeout = 0.0;
    double lastLook = 0.0;

    bool operator()() {
        const double now = engine::Time::Instance().realtimeSinceStartup();
        // Tested before the throttle, so the time limit ends the wait even between two looks, and
        // whether or not a token was found.
        if (now - start >= timeout) {
            return true;
        }
        if (now - lastLook < WaitForToken::kCheckSeconds) {
            return false;
        }
        // Noted before the token is read, so an empty result also starts the next 0.2 s interval.
        lastLook = now;
        return !AppUtility::getToken().empty();
    }
};

TokenCheck MakeTokenCheck(float timeout) {
    const double now = engine::Time::Instance().realtimeSinceStartup();
    // The first look is at once.
    return TokenCheck{now, static_cast<double>(timeout), now - WaitForToken::kCheckSeconds};
}

}  // namespace

WaitForToken::WaitForToken(float timeout) : engine::WaitUntil(MakeTokenCheck(timeout)) {}

WaitForResourcesInfo::WaitForResourcesInfo()
    : engine::WaitUntil([] { return Service<RemoteResources>::Get().ResourcesInfoLoaded(); }) {}

// --- LaunchPage ---

bool LaunchPage::isAccepted() {
    // A missing entry reads as 0, so a new player counts as not having accepted.
    return engine::Prefs().GetInt(prefkeys::GDPR_ACCEPTED, 0) != 0;
}

void LaunchPage::isAccepted(bool accepted) {
    engine::Prefs().SetInt(prefkeys::GDPR_ACCEPTED, accepted ? 1 : 0);
}

void LaunchPage::Awake() {
    SceneInstance::Awake();
    // The provider refers back to this page, so the service must not outlast it; OnDestroy ends
    // the installation before the base class tears down.
    installed_.Reset(provider_);
    gameObject().SetActive(true);
}

void LaunchPage::OnDestroy() {
    installed_.End();
    SceneInstance::OnDestroy();
}

void LaunchPage::Start() {
    ui::SetShown(panel, true);
    if (SoundManager* sound = SoundManager::instance) {
        sound->ChangeMusicState(true);
    }
    if (isAccepted()) {
        ShowConsent(false);
        // No tap will come on this path, so the page has to start the bar itself.
        StartRoutine(DelayedProgress());
    } else {
        ShowConsent(true);
        engine::Prefs().SetInt(prefkeys::SHOW_BONUS_DOG_V2, 1);
        engine::Prefs().SetInt(prefkeys::CASH_OPTIMIZE, 1);
        engine::Prefs().SetInt(prefkeys::IS_PRIZE_CENTER_DYNAMIC, 1);
        if (engine::Prefs().GetInt(kFirstOpenSentKey, 0) == 0) {
            // The flag is set before the event is sent, so a start that finds it does not send the
            // event again.
            engine::Prefs().SetInt(kFirstOpenSentKey, 1);
            UsageAnalytics::AdjustRecord(UsageConst::first_open);
        }
    }
    UsageAnalytics::RecordEvent(UsageConst::Launcher_Page_Show);
    UsageAnalytics::AdjustRecord(UsageConst::launcher_page_show);
    // Started with or without consent, so the answer may already be there when the bar has run.
    StartRoutine(RequestResources());
}

void LaunchPage::Update() {
    if (!shown()) {
        return;
    }
    // Music that another object starts while the page is up is stopped again.
    if (SoundManager* sound = SoundManager::instance; sound != nullptr && !sound->isPaused) {
        sound->ChangeMusicState(true);
    }
}

// The play button and text exclude the bar: exactly one side is switched on. consentNeeded()
// relies on this by looking at the button alone.
void LaunchPage::ShowConsent(bool consent) {
    if (engine::Button* play = playButton.get()) {
        play->gameObject().SetActive(consent);
    }
    ui::SetShown(privacyText, consent);
    if (LaunchProgress* bar = launchProgress.get()) {
        bar->gameObject().SetActive(!consent);
    }
}

engine::Routine LaunchPage::DelayedProgress() {
    co_await engine::WaitForSeconds(kAcceptedStartDelay);
    StartProgress();
}

engine::Routine LaunchPage::RequestResources() {
    // After 5 seconds without a token the request goes out all the same; otherwise the bar could
    // wait for an answer nobody had asked for.
    co_await WaitForToken(kTokenTimeout);
    Service<RemoteResources>::Get().RequestResources();
}

void LaunchPage::StartProgress() {
    // DoProgress restarts a running bar, so without this guard a second accept tap would throw it
    // back to 0.
    if (progressStarted_) {
        return;
    }
    progressStarted_ = true;
    if (LaunchProgress* bar = launchProgress.get()) {
        bar->DoProgress([this] { OnProgressEnd(); });
    } else {
        // With no bar there is nothing to wait for: the launch ends at once, without holding for
        // the resource information.
        OnProgressEnd();
    }
}

void LaunchPage::OnAcceptClicked() {
    // Stored before the bar starts, so a player who leaves while it runs is not asked again.
    isAccepted(true);
    ShowConsent(false);
    StartProgress();
    UsageAnalytics::RecordEvent(UsageConst::Launcher_Page_Play);
}

void LaunchPage::OnDeclineClicked() {
    UsageAnalytics::RecordEvent(UsageConst::Velmora_GDPR_Dialog_Decline);
    if (engine::Runtime* host = runtime()) {
        host->Quit();
    }
}

void LaunchPage::OnClickPrivacyPolicy() {
    UsageAnalytics::RecordEvent(UsageConst::Velmora_GDPR_Dialog_Privacy_Policy_Click);
    Service<WebPages>::Get().OpenLink(WebLink::PrivacyPolicy);
}

void LaunchPage::OnClickEULA() {
    UsageAnalytics::RecordEvent(UsageConst::Velmora_GDPR_Dialog_EULA_Click);
    Service<WebPages>::Get().OpenLink(WebLink::UserAgreement);
}

void LaunchPage::OnProgressEnd() {
    // The ad, the finish event and the homepage records below must go out once per page.
    if (ended_) {
        return;
    }
    ui::SetShown(panel, false);
    if (SoundManager* sound = SoundManager::instance) {
        sound->ChangeMusicState(false);
    }
    Service<Ads>::Get().showLaunchInterstitialAds(ads::AdsTuKey::orchel_enter_F);
    // Set before the event is dispatched, so a listener that asks IsLaunchPageEnd gets true. It
    // also makes consentNeeded() and waitingForResources() false from here on.
    ended_ = true;
    EventManager::Instance().DispatchEvent(EventDefine::LaunchPageFinish, this);
    ui::SetShown(coinManager, true);
    UsageAnalytics::RecordEvent(UsageConst::Velmora_Homepage_Show);
    UsageAnalytics::AdjustRecord(UsageConst::homepage_show);
}

bool LaunchPage::shown() const {
    const engine::GameObject* page = panel.get();
    // Asks for the state in the hierarchy, so a panel under a switched-off parent does not count
    // as shown.
    return page != nullptr && page->activeInHierarchy();
}

bool LaunchPage::consentNeeded() const {
    const engine::Button* play = playButton.get();
    // Without a play button there is nothing to tap, so consent is reported as not needed, even if
    // none is stored.
    return !ended_ && play != nullptr && play->gameObject().activeInHierarchy();
}

bool LaunchPage::waitingForResources() const {
    const LaunchProgress* bar = launchProgress.get();
    return !ended_ && bar != nullptr && bar->waitingForResources();
}

float LaunchPage::progress() const {
    const LaunchProgress* bar = launchProgress.get();
    return bar != nullptr ? bar->progress() : 0.0f;
}

}  // namespace wumble::launch
