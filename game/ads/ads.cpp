/*
 * Gives the game one persistent component through which it asks for ads. Requests go on to the ad
 * manager or the interstitial delegate, each looked up at the time of the call because it may be
 * absent. Some requests first meet a gate here, such as the one-time ad hint or the skipped first
 * launch, whose state lies in the stored preferences. Each frame Update drives the ad SDK, then
 * the manager's check, then the view of the simulated network. BuildAdObjects registers the
 * manager's template before it creates the component, because Awake instantiates that template.
 */
#include "game/ads/ads.hpp"

#include <utility>

#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/ads/ad_unit_strategy.hpp"
#include "game/ads/cp_ad_manager.hpp"
#include "game/ads/inter_ad_delegate.hpp"
#include "game/ads/simulated_ad.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/constant.hpp"
#include "game/tasks/notice_ui.hpp"
#include "platform/ads/ad_sdk.hpp"
#include "platform/ads/simulated_ad_network.hpp"

namespace wumble::ads {

namespace {

constexpr std::string_view kManagerTemplate = "CPAdManager";

}  // namespace

Ads* Ads::instance_ = nullptr;

void Ads::Awake() {
    // A second component removes its own object and returns before it installs anything, so the
    // first stays in charge.
    if (instance_ != nullptr && instance_ != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    gameObject().persistent(true);
    installed_.Reset(*this);
    engine::Scene* scene = engine::Scene::Current();
    if (scene != nullptr) {
        // Without a scene or a made object manager_ stays empty, and the show methods take their
        // path for a missing manager.
        if (engine::GameObject* made = scene->Instantiate(kManagerTemplate, &gameObject())) {
            manager_.Reset(made->GetComponent<CPAdManager>());
        }
    }
    delegate_.Reset(&gameObject().CreateChild("InterAdDelegate").AddComponent<InterAdDelegate>());
}

void Ads::OnDestroy() {
    installed_.End();
    // A duplicate turned away in Awake is destroyed too; the test keeps it from clearing the
    // instance that is in use.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void Ads::Update() {
    platform::AdSdk& sdk = platform::AdNetwork();
    sdk.Update();
    if (CPAdManager* manager = manager_.get()) {
        manager->FrameCheck();
    }
    // The cast is repeated only when the network object changes. For a network that is not
    // simulated it gives null, and ShowSimulatedAd then does nothing.
    if (&sdk != sdkSeen_) {
        sdkSeen_ = &sdk;
        simulated_ = dynamic_cast<const platform::SimulatedAdNetwork*>(&sdk);
    }
    ShowSimulatedAd();
}

void Ads::ShowSimulatedAd() {
    SimulatedAd* view = SimulatedAd::instance();
    if (view != nullptr && simulated_ != nullptr) {
        view->Follow(*simulated_);
    }
}

bool Ads::ShouldShowAdHint() {
    return Constant::IsOrganicCampainUser() && engine::Prefs().GetInt(kAdHintShown, 0) == 0;
}

// Asking changes the answer: the first call stores 1 and returns false, later ones return true.
// The first launch therefore passes without an ad.
bool Ads::shouldShowLaunchInterstitialAd() {
    if (engine::Prefs().GetInt(kLaunchInterstitialKey, 0) != 0) {
        return true;
    }
    engine::Prefs().SetInt(kLaunchInterstitialKey, 1);
    return false;
}

void Ads::OpenHint(std::function<void()> onClose) {
    // Stored before the notice opens, so when closing it calls ShowRewardedAD again,
    // ShouldShowAdHint is false and the request reaches the manager instead of opening the hint
    // once more.
    engine::Prefs().SetInt(kAdHintShown, 1);
    NoticeUI::OpenNotice(kHintText, kHintTitle, std::move(onClose), false, true);
}

void Ads::ShowRewardedAD(std::string_view placement, RewardedCallbacks callbacks) {
    if (ShouldShowAdHint()) {
        // The notice can outlive this component, hence the weak reference, and the placement is
        // copied because the caller's view may be gone by then. If the component is gone, the fail
        // callback still tells the caller that no reward will come.
        engine::WeakRef<Ads> self(this);
        OpenHint([self, scene = std::string(placement), callbacks = std::move(callbacks)] {
            if (Ads* front = self.get()) {
                front->ShowRewardedAD(scene, callbacks);
            } else if (callbacks.fail) {
                callbacks.fail({}, 0);
            }
        });
        return;
    }
    CPAdManager* manager = manager_.get();
    if (manager == nullptr) {
        if (callbacks.fail) {
            callbacks.fail({}, 0);
        }
        return;
    }
    manager->ShowRewardedAD(placement, std::move(callbacks));
}

void Ads::ShowRewardedAD(std::string_view placement, std::function<void()> reward,
                         std::function<void()> fail) {
    RewardedCallbacks callbacks;
    // An empty function stays empty. Wrapped in a lambda it would look set to the tests before
    // each call and throw when called.
    if (reward) {
        callbacks.reward = [reward = std::move(reward)](std::string_view) { reward(); };
    }
    if (fail) {
        callbacks.fail = [fail = std::move(fail)](std::string_view, std::int32_t) { fail(); };
    }
    ShowRewardedAD(placement, std::move(callbacks));
}

bool Ads::showInterstitialAD(std::string_view placement,
                             std::function<void(std::string_view)> close) {
    // These early returns do not call close, so on false from them the caller has to carry on by
    // itself.
    if (Constant::IsOrganicCampainUser() && AppUtility::isNewUser()) {
        return false;
    }
    if (ShouldShowAdHint()) {
        // The hint takes this interstitial's turn: showing it after the hint would escape the
        // pacing that asked for it.
        OpenHint({});
        return false;
    }
    CPAdManager* manager = manager_.get();
    return manager != nullptr && manager->showInterstitialAD(placement, std::move(close));
}

void Ads::TryShowInterAfterCashGain(std::function<void()> onClose) {
    InterAdDelegate::CloseAction close;
    if (onClose) {
        close = [onClose = std::move(onClose)](std::string_view) { onClose(); };
    }
    if (InterAdDelegate* delegate = delegate_.get()) {
        delegate->TryShowInterAfterCashGain(std::move(close));
    } else if (close) {
        close("");
    }
}

void Ads::TryShowAfterDialogClose() {
    if (InterAdDelegate* delegate = delegate_.get()) {
        delegate->TryShowInterAdAfterDialogClose({});
    }
}

void Ads::ReadyForWebCloseInterAd() {
    if (InterAdDelegate* delegate = delegate_.get()) {
        delegate->ReadyForWebCloseInterAd();
    }
}

void Ads::TryShowInterAdAfterWebClose(std::function<void()> onClose) {
    InterAdDelegate::CloseAction close;
    if (onClose) {
        close = [onClose = std::move(onClose)](std::string_view) { onClose(); };
    }
    if (InterAdDelegate* delegate = delegate_.get()) {
        delegate->TryShowInterAdAfterWebClose(std::move(close));
    }
}

void Ads::showLaunchInterstitialAds(std::string_view placement) {
    // Asked before the manager is looked up, so the first launch is used up even when there is no
    // manager.
    if (!shouldShowLaunchInterstitialAd()) {
        return;
    }
    if (CPAdManager* manager = manager_.get()) {
        manager->showLaunchInterstitialAds(placement);
    }
}

void Ads::requestIntersAD() {
    if (CPAdManager* manager = manager_.get()) {
        manager->loadInterstitialAD(AdUnitStrategyManager::DEFAULT_INTERSTITIAL_UNIT_ID);
    }
}

// Can be called again: the template is registered only if the scene lacks it, and the component is
// created only if none exists, since a persistent one may remain from an earlier scene.
void BuildAdObjects(engine::Scene& scene) {
    if (!scene.HasTemplate(kManagerTemplate)) {
        scene.RegisterTemplate(std::string(kManagerTemplate),
                               [](engine::GameObject& root) { root.AddComponent<CPAdManager>(); });
    }
    BuildSimulatedAd(scene);
    if (Ads::Instance() == nullptr) {
        scene.CreateObject("Ads").AddComponent<Ads>();
    }
}

}  // namespace wumble::ads
