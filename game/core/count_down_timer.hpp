#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "game/core/singleton.hpp"

namespace wumble {

// The known persistent countdowns; a countdown's label (and preference key) is the member name.
enum class RegisterTimer : std::int32_t { FreeMergeCooldown = 0, GuardSushiCooldown = 1 };

[[nodiscard]] std::string_view RegisterTimerName(RegisterTimer timer);

// A countdown whose end time lives in the preference store under its label, as local date-time
// text "yyyy-MM-dd HH:mm:ss", so it survives restarts. The end time kept in memory is always the
// one the stored text reads back to (whole seconds).
class CountDownTimer {
  public:
    CountDownTimer(std::string label, std::int64_t endTimeUtcMs)
        : label_(std::move(label)), endTime_(endTimeUtcMs) {}

    [[nodiscard]] const std::string& label() const { return label_; }
    // The end time as UTC milliseconds.
    [[nodiscard]] std::int64_t endTime() const { return endTime_; }
    void endTime(std::int64_t utcMs) { endTime_ = utcMs; }

    // End time − now in seconds; negative after the end.
    [[nodiscard]] double seconds() const;
    [[nodiscard]] bool isFinish() const { return seconds() <= 0.0; }
    // The remaining time as "mm:ss" with the minutes of the hour only (65 minutes left gives
    // "05:00"); "00:00" once ended.
    [[nodiscard]] std::string formatStr() const;
    // End time = now + `tick` seconds, stored.
    void reset(double tick);
    void finish() { reset(0.0); }

  private:
    std::string label_;
    std::int64_t endTime_;
};

// The cache of countdown objects by label (first singleton form).
class CountDownTimerManager : public TSingleton<CountDownTimerManager> {
    friend class TSingleton<CountDownTimerManager>;

  public:
    CountDownTimerManager(const CountDownTimerManager&) = delete;
    CountDownTimerManager& operator=(const CountDownTimerManager&) = delete;
    ~CountDownTimerManager() = default;

    // The countdown of `label`. When its key does not exist, now + `defaultTick` seconds is
    // stored first. The object is made from the stored end time on first use and then cached.
    CountDownTimer& GetCountDownTimer(std::string_view label, double defaultTick);
    CountDownTimer& GetCountDownTimer(RegisterTimer label, double defaultTick) {
        return GetCountDownTimer(RegisterTimerName(label), defaultTick);
    }
    // Stores now + `tick` seconds as the end time of `label` (a cached object follows it; none
    // is made).
    void NewTimer(std::string_view label, double tick);
    void NewTimer(RegisterTimer label, double tick) { NewTimer(RegisterTimerName(label), tick); }
    // Deletes the key and answers whether it existed; a cached object stays in the map.
    bool DestroyCountDownTimer(std::string_view label);
    bool DestroyCountDownTimer(RegisterTimer label) {
        return DestroyCountDownTimer(RegisterTimerName(label));
    }

    [[nodiscard]] const std::map<std::string, std::unique_ptr<CountDownTimer>, std::less<>>&
    timerDic() const {
        return timerDic_;
    }

    // Writes now + `tick` seconds under `label` and answers the instant the text reads back to.
    static std::int64_t StoreEndTime(std::string_view label, double tick);
    // The stored end time of `label`. A text that does not read back as a date-time is logged
    // and replaced by now (the countdown counts as ended).
    static std::int64_t ReadEndTime(std::string_view label);

  protected:
    // Made through Instance(); tests make their own for a clean cache.
    CountDownTimerManager() = default;

  private:
    std::map<std::string, std::unique_ptr<CountDownTimer>, std::less<>> timerDic_;
};

}  // namespace wumble
