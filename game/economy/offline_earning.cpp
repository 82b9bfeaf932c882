/*
 * Pays for time away: the moment of leaving is stored per city, and on return the seconds since
 * then become coins at the city's rate of increase. Launch, resume and a change of city all lead
 * to GetOfflineEarning, which waits briefly, reads the stored time and opens the window if the
 * absence was long enough. Coins are added only later, by Hide or by the rewarded video. The
 * preference keys are built from currentCityName, so it must follow the city.
 */
#include "game/economy/offline_earning.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/shop_purchase.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/ads.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"

namespace wumble {

namespace {

constexpr std::string_view kOfflineVideo = "orchel_offline_double_R";

std::string StopKey(std::string_view city) {
    return prefkeys::NamePlusCity(prefkeys::LAST_STOP_TIME, city);
}

// Local time as text. StopTime reads it back with ParseLocal, so writing and reading must keep the
// same format.
std::string NowText() {
    const engine::Clock& clock = engine::Clock::Instance();
    return clock.FormatLocal(clock.NowUtcMilliseconds());
}

// Through the coin ledger, which applies the rebuild and boost factor.
void AddCoins(std::int64_t amount) {
    Service<CoinLedger>::Get().AddCoins(amount);
}

}  // namespace

void OfflineEarning::Awake() {
    instance = this;
}

void OfflineEarning::Start() {
    cityChange_ = EventManager::Instance().Connect(
        EventDefine::CityChange, EventHandler::Bind<&OfflineEarning::OnCityChange>(*this));
    currentCityName = BoardCity().currentCityName();
    // The state leaves "close" before the check begins, so a later Start that finds "open" does
    // not run it again.
    if (lastState == "close") {
        lastState = "open";
        if (!Service<Tutorial>::Get().ShouldTutorial()) {
            StartRoutine(GetOfflineEarning(false));
        }
    }
}

void OfflineEarning::OnDestroy() {
    cityChange_.Disconnect();
    if (instance == this) {
        instance = nullptr;
    }
}

void OfflineEarning::StoreStopTime() const {
    engine::Prefs().SetString(StopKey(currentCityName), NowText());
}

void OfflineEarning::OnApplicationPause(bool paused) {
    if (paused) {
        StoreStopTime();
        lastState = "pause";
        return;
    }
    Tutorial& tutorial = Service<Tutorial>::Get();
    // A resume counts only after a recorded pause, and not while the tutorial is due or running.
    if (lastState != "pause" || tutorial.ShouldTutorial() || tutorial.isInTutorial()) {
        return;
    }
    StartRoutine(GetOfflineEarning(false));
    lastState = "open";
}

void OfflineEarning::OnApplicationQuit() {
    StoreStopTime();
}

void OfflineEarning::OnCityChange(void* /*sender*/, const ChangeCityTimeArgs* /*args*/) {
    const std::string& city = BoardCity().currentCityName();
    if (city == currentCityName) {
        return;
    }
    // Set before the routine starts, because the routine builds its keys from this name.
    currentCityName = city;
    StartRoutine(GetOfflineEarning(true));
}

std::optional<std::int64_t> OfflineEarning::StopTime(std::string_view city) {
    const std::string key = StopKey(city);
    const std::string text = engine::Prefs().GetString(key);
    // No stored time is normal and passes silently, while unreadable text is logged. Both give no
    // value, and the caller then pays nothing.
    if (text.empty()) {
        return std::nullopt;
    }
    std::optional<std::int64_t> parsed = engine::Clock::Instance().ParseLocal(text);
    if (!parsed) {
        engine::log::Warn(key + " is not a date-time: \"" + text + "\"; no offline earnings");
    }
    return parsed;
}

engine::Routine OfflineEarning::GetOfflineEarning(bool isChangeCity) {
    co_await engine::WaitForSeconds(kCheckDelaySeconds);
    engine::PrefStore& store = engine::Prefs();
    const engine::Clock& clock = engine::Clock::Instance();
    const std::string firstKey =
        prefkeys::NamePlusCity(prefkeys::FIRST_ENTER_TIME, currentCityName);
    if (!store.HasKey(firstKey)) {
        store.SetString(firstKey, NowText());
    }
    const std::optional<std::int64_t> stop = StopTime(currentCityName);
    if (!stop) {
        co_return;
    }
    // A stop time in the future (the clock was set back) counts as no time away.
    const std::int64_t away =
        std::max<std::int64_t>((clock.NowUtcMilliseconds() - *stop) / 1000, 0);
    // Sent before the minimum is tested, so listeners also hear of short absences. A change of
    // city is not a return to the game and sends nothing.
    if (!isChangeCity) {
        ReOpenGameArgs args;
        // The event carries 32 bits, so a longer absence is capped at 2,147,483,647 seconds before
        // the cast.
        args.seconds = static_cast<std::int32_t>(
            std::min<std::int64_t>(away, std::numeric_limits<std::int32_t>::max()));
        EventManager::Instance().DispatchEvent(EventDefine::ReOpenGame, this, &args);
    }
    if (away < kMinAwaySeconds) {
        co_return;
    }
    const std::int64_t counted = std::min(away, kMaxCountedSeconds);
    // Over everything its screen holds, also what was added to the screen after the window.
    gameObject().SetAsLastSibling();
    if (engine::GameObject* w = window.get()) {
        w->SetActive(true);
    }
    RecordAnalytics("Velmora_Offlinepop_Show");
    // An increase of 50 over 600 counted seconds gives 30,000. The amount is kept here until Hide
    // or the video pays it out.
    coinsToAdd = SaturatingMul(BoardCity().GetIncrease(), counted);
    if (engine::Text* label = offlineIncomeText.get()) {
        label->text(CurrencyManager::GetSuffix(coinsToAdd));
    }
}

bool OfflineEarning::isWindowShown() const {
    const engine::GameObject* w = window.get();
    return w != nullptr && w->activeSelf();
}

void OfflineEarning::CloseWindow() {
    RecordAnalytics("Velmora_Offlinepop_Back_Click");
    if (engine::GameObject* w = window.get()) {
        w->SetActive(false);
    }
}

void OfflineEarning::Hide() {
    AddCoins(coinsToAdd);
    CloseWindow();
}

void OfflineEarning::HideWithoutAddCoin() {
    CloseWindow();
}

void OfflineEarning::OnVideoDoubleIncome() {
    // The ad may finish after this component is destroyed, so both callbacks test the lifetime
    // before they touch a member.
    const std::weak_ptr<const void> alive = Lifetime();
    Service<Ads>::Get().ShowRewardedAD(
        kOfflineVideo,
        [this, alive] {
            if (alive.expired()) {
                return;
            }
            // Pays twice the window's amount in place of the single one, so 30,000 becomes 60,000.
            // The window is closed with CloseWindow because Hide would add the single amount on
            // top.
            AddCoins(SaturatingMul(coinsToAdd, 2));
            CloseWindow();
            // Moves the stop time to now, so the absence just paid is not counted again by a later
            // check.
            StoreStopTime();
        },
        [this, alive] {
            shop::ShowVideoNotReady();
            if (!alive.expired()) {
                // Without a video the player still receives the single amount.
                Hide();
            }
        });
    RecordAnalytics("Velmora_Offlinepop_Double_Click");
}

}  // namespace wumble
