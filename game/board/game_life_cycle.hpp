#pragma once

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/period_timer.hpp"

namespace wumble {

class CityManager;

// Start-up and life-cycle hook of the main scene.
//  - Created: fetches the player's token, initialises the tutorial, writes "FirstActiveTime" when
//    missing or empty, initialises the shop and loads the video-usage record.
//  - Started: records "Launch" and the launch attribution token, survives scene loads (when its
//    object is a root), starts the minute counter, switches on the bars, writes
//    "LAST_OPEN_APP_DATE".
//  - Every frame: saves the city every 5 seconds of game time (only when it changed).
//  - Quit: saves the city. Pause: saves a pending change, since a phone may end a paused app
//    without a quit. Focus regained: "LAST_OPEN_APP_DATE" follows a new day.
class GameLifeCycle : public engine::Component {
  public:
    // Screen objects switched on at start; absent ones are skipped.
    engine::WeakObject trashBtn{engine::kOptionalReference};
    engine::WeakObject topBarNew{engine::kOptionalReference};
    engine::WeakObject bottomBar{engine::kOptionalReference};
    // Seconds since the last periodic save.
    float timer = 0.0f;

    static constexpr float kSaveInterval = 5.0f;
    // The minute counter adds kMinuteStep every kMinuteTick seconds: one per minute.
    static constexpr float kMinuteTick = 6.0f;
    static constexpr float kMinuteStep = 0.1f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnApplicationFocus(bool focused) override;

    // The city manager this hook drives; the process's one unless set (tests).
    void UseCityManager(CityManager& manager) { city_ = &manager; }

  private:
    [[nodiscard]] CityManager& city();
    engine::Routine MinuteCounter();

    CityManager* city_ = nullptr;
    PeriodTimer saveClock_;  // adds the frame times to timer
};

}  // namespace wumble
