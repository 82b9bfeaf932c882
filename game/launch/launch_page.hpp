#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/scene_instance.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/service.hpp"

namespace engine {
class Button;
}  // namespace engine

// The launch page: it covers the board while the game starts, asks for consent until the player
// accepts, and hands over to the board once its progress bar has run and the resource
// information has been answered.
namespace wumble::launch {

// The progress bar: two rectangles (`progressFg` and `mask`) whose width shows the progress,
// `maxLength` wide at 100 %.
class LaunchProgress : public engine::Component {
  public:
    // One step of the bar and the pauses around it, in seconds of game time.
    static constexpr float kStepSeconds = 0.05f;
    // Each step adds an amount drawn evenly from this range.
    static constexpr float kMinStep = 0.008f;
    static constexpr float kMaxStep = 0.01f;

    engine::WeakObject progressFg;
    engine::WeakObject mask;
    float maxLength = 0.0f;
    // The whole of SetCurrent.
    std::int32_t max = 0;

    // Runs the bar from 0 in steps until it would pass 1, then waits one step more and until the
    // resource information has been answered (or has failed), then calls `onProgressEnd`. A
    // second call restarts it. The bar stops with its object.
    void DoProgress(std::function<void()> onProgressEnd);
    // Shows `p` of the bar (both rectangles `maxLength` × p wide, heights kept); a `p` outside
    // [0, 1] changes nothing, so the step that passes 1 is never drawn.
    void SetProgress(float p);
    void SetMax(std::int32_t n) { max = n; }
    // Shows `c` / `max`, capped at 1; a negative `c` is ignored and a `max` of 0 or less shows 0.
    void SetCurrent(std::int32_t c);

    // The progress last shown, 0 to 1.
    [[nodiscard]] float progress() const { return progress_; }
    // Whether the steps have run and the bar only waits for the resource information.
    [[nodiscard]] bool waitingForResources() const { return waiting_; }

  private:
    engine::Routine Run(std::function<void()> onProgressEnd);

    float progress_ = 0.0f;
    bool waiting_ = false;
    engine::RoutineHandle running_;
};

// The loading spinner: turns `loading` by -360 degrees every kTurnSeconds, linearly, for ever.
class LoadingUI : public engine::Component {
  public:
    static constexpr float kTurnSeconds = 5.0f;

    engine::WeakObject loading;

    void Start() override;
};

// Ends when the player's token is known or `timeout` seconds of real time have passed since the
// wait was made. The token is looked at at once and then at most every kCheckSeconds.
class WaitForToken : public engine::WaitUntil {
  public:
    static constexpr double kCheckSeconds = 0.2;
    explicit WaitForToken(float timeout);
};

// Ends when the resource information has been answered or has failed.
class WaitForResourcesInfo : public engine::WaitUntil {
  public:
    WaitForResourcesInfo();
};

// The launch page. It provides the LaunchPage service (IsLaunchPageEnd) while it lives; the latest
// page made is `instance`.
class LaunchPage : public SceneInstance<LaunchPage> {
  public:
    // Seconds between the page's start and the bar's start when consent was given before.
    static constexpr float kAcceptedStartDelay = 0.1f;
    // The longest wait for the player's token before the resource information is asked for.
    static constexpr float kTokenTimeout = 5.0f;
    // Set (to 1) once "first_open" was sent, so that it is sent once per installation and not on
    // every start without consent.
    static constexpr std::string_view kFirstOpenSentKey = "FIRST_OPEN_SENT";

    engine::WeakObject panel;
    // The consent text with its links (and the decline button).
    engine::WeakObject privacyText;
    engine::WeakRef<engine::Button> playButton;
    engine::WeakRef<LaunchProgress> launchProgress;
    // Switched on when the launch ends (the economy's ledgers).
    engine::WeakObject coinManager{engine::kOptionalReference};

    // The stored consent ("GDPR_ACCEPTED" is not 0).
    [[nodiscard]] static bool isAccepted();
    static void isAccepted(bool accepted);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnAcceptClicked();
    void OnDeclineClicked();
    void OnClickPrivacyPolicy();
    void OnClickEULA();

    // Whether the page covers the screen.
    [[nodiscard]] bool shown() const;
    // Whether the consent (play button and text) is asked for.
    [[nodiscard]] bool consentNeeded() const;
    // Whether the launch has ended (Constant.IsLaunchPageEnd).
    [[nodiscard]] bool ended() const { return ended_; }
    // The bar's progress, 0 to 1.
    [[nodiscard]] float progress() const;
    // Whether the bar has run and the page waits for the resource information only.
    [[nodiscard]] bool waitingForResources() const;

  private:
    class Provider final : public wumble::LaunchPage {
      public:
        explicit Provider(launch::LaunchPage& page) : page_(page) {}
        bool IsLaunchPageEnd() override { return page_.ended(); }

      private:
        launch::LaunchPage& page_;
    };

    void ShowConsent(bool consent);
    void StartProgress();
    void OnProgressEnd();
    engine::Routine DelayedProgress();
    engine::Routine RequestResources();

    Provider provider_{*this};
    ServiceHandle<wumble::LaunchPage> installed_;
    bool ended_ = false;
    bool progressStarted_ = false;
};

}  // namespace wumble::launch
