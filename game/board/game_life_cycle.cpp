/*
 * Sets up the services the main scene needs, then keeps the city stored while the game runs. Awake
 * prepares the device info, tutorial, shop and usage record before Start sends the launch records
 * and begins the minute counter. Update, pause and quit all save through city(), as the minute
 * counter does its additions, so a manager set with UseCityManager receives the whole traffic.
 * Periodic and pause saves pass false, the quit save passes true.
 */
#include "game/board/game_life_cycle.hpp"

#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/city_manager.hpp"
#include "game/save/pref_keys.hpp"
#include "game/save/wumble_persisten_data_helper.hpp"
#include "game/services/device_info.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "game/services/tutorial.hpp"

namespace wumble {

namespace {

// The local calendar day of the present moment, so the day turns at the player's own midnight.
std::string Today() {
    const engine::Clock& clock = engine::Clock::Instance();
    return clock.FormatLocalDate(clock.NowUtcMilliseconds());
}

}  // namespace

CityManager& GameLifeCycle::city() {
    return city_ != nullptr ? *city_ : CityManager::Instance();
}

void GameLifeCycle::Awake() {
    engine::PrefStore& store = engine::Prefs();
    Service<DeviceInfo>::Get().InitDeviceInfo();
    Service<Tutorial>::Get().TutorialInit();
    // An empty value counts as missing; once written, the first launch time is kept on later
    // launches.
    if (store.GetString(prefkeys::FirstActiveTime).empty()) {
        store.SetString(prefkeys::FirstActiveTime,
                        std::to_string(engine::Clock::Instance().NowUtcMilliseconds()));
    }
    Service<Shop>::Get().Init();
    WumblePersistenDataHelper::Init();
}

void GameLifeCycle::Start() {
    RecordAnalyticsEvent("Launch");
    RecordAttribution(AttributionToken::launch);
    // Only roots survive a scene load; the hook does not drag a whole screen tree along.
    if (gameObject().parent() == nullptr) {
        gameObject().persistent(true);
    } else {
        engine::log::Warn("GameLifeCycle: " + gameObject().Path() +
                          " is not a root object and will not survive scene loads");
    }
    StartRoutine(MinuteCounter());
    for (engine::GameObject* bar : {trashBtn.get(), topBarNew.get(), bottomBar.get()}) {
        if (bar != nullptr) {
            bar->SetActive(true);
        }
    }
    engine::Prefs().SetString(prefkeys::LAST_OPEN_APP_DATE, Today());
}

void GameLifeCycle::Update() {
    saveClock_.Add(timer, engine::Time::Instance().deltaTime());
    if (PeriodTimer::Reached(timer, kSaveInterval)) {
        city().Save(false);
        saveClock_.Restart(timer);
    }
}

void GameLifeCycle::OnApplicationPause(bool paused) {
    if (paused) {
        city().Save(false);
    }
}

void GameLifeCycle::OnApplicationQuit() {
    city().Save(true);
}

void GameLifeCycle::OnApplicationFocus(bool focused) {
    if (!focused) {
        return;
    }
    engine::PrefStore& store = engine::Prefs();
    const std::string today = Today();
    // Compared for inequality only, so a clock set back to an earlier day also rewrites the date.
    if (store.GetString(prefkeys::LAST_OPEN_APP_DATE) != today) {
        store.SetString(prefkeys::LAST_OPEN_APP_DATE, today);
    }
}

engine::Routine GameLifeCycle::MinuteCounter() {
    for (;;) {
        co_await engine::WaitForSeconds(kMinuteTick);
        // Fetched again after every wait, because the current city may change meanwhile; the
        // elapsed step goes to whichever city is current now.
        City& current = city().currentCity();
        current.timeOfLevelUp += kMinuteStep;
        current.timeOfDiscoverUp += kMinuteStep;
    }
}

}  // namespace wumble
