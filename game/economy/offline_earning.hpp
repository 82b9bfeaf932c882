#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

// Offline earnings: keeps each city's stop time, and on coming back (a new start, a resume, a
// switch to another city) offers the coins the city's buildings made meanwhile, capped at twenty
// minutes, once the player was away at least ten. Announces the away time to the board
// ("OfflineEvent::ReOpenGame"). Lives on an object that stays active; its window is a child.
class OfflineEarning : public engine::Component {
  public:
    static inline OfflineEarning* instance = nullptr;
    static constexpr std::int64_t kMinAwaySeconds = 10 * 60;
    static constexpr std::int64_t kMaxCountedSeconds = 20 * 60;
    static constexpr float kCheckDelaySeconds = 1.0f;

    std::string currentCityName;
    std::string lastState = "close";  // "close", then "open" or "pause"
    std::int64_t coinsToAdd = 0;
    engine::WeakObject window;
    engine::WeakRef<engine::Text> offlineIncomeText;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The check: one second later, announces the away time (unless `isChangeCity`) and offers
    // the coins when the player was away long enough. An unreadable stop time counts as none.
    engine::Routine GetOfflineEarning(bool isChangeCity);
    // Takes the offer unchanged.
    void Hide();
    // Closes without coins.
    void HideWithoutAddCoin();
    // Asks for the video that doubles the offer; without one the offer is taken unchanged.
    void OnVideoDoubleIncome();

    [[nodiscard]] bool isWindowShown() const;
    // The stop time stored for `city` in UTC milliseconds; none when absent or unreadable
    // (logged).
    [[nodiscard]] static std::optional<std::int64_t> StopTime(std::string_view city);
    // Stores now as the current city's stop time.
    void StoreStopTime() const;

  private:
    void CloseWindow();
    void OnCityChange(void* sender, const ChangeCityTimeArgs* args);

    EventConnection cityChange_;
};

}  // namespace wumble
