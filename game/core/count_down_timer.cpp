/*
 * Keeps countdowns as absolute end times in the preference store, with a cached object per label
 * on top. Each write goes through StoreEndTime, which returns the end time to keep in memory, and
 * the remaining time is worked out from the clock on every call, so nothing has to tick. The
 * manager treats the stored key as the authority on whether a countdown exists.
 */
#include "game/core/count_down_timer.hpp"

#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/core/saturating.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

namespace {

// Milliseconds of `tick` seconds, saturating for absurd ticks so that an end time never wraps.
std::int64_t TickMilliseconds(double tick) {
    // NaN counts as no time at all, so the countdown ends at once.
    if (std::isnan(tick)) {
        return 0;
    }
    const double ms = tick * 1000.0;
    if (ms < 0.0) {
        // The magnitude is saturated first and then negated, which cannot overflow because the
        // negative of the largest int64 is representable.
        return -SaturatingToInt64(-ms);
    }
    return SaturatingToInt64(ms);
}

}  // namespace

std::string_view RegisterTimerName(RegisterTimer timer) {
    switch (timer) {
        case RegisterTimer::FreeMergeCooldown:
            return prefkeys::FreeMergeCooldown;
        case RegisterTimer::GuardSushiCooldown:
            return prefkeys::GuardSushiCooldown;
    }
    return prefkeys::FreeMergeCooldown;
}

double CountDownTimer::seconds() const {
    return static_cast<double>(endTime_ - engine::Clock::Instance().NowUtcMilliseconds()) / 1000.0;
}

std::string CountDownTimer::formatStr() const {
    const double left = seconds();
    // Fractions are cut off, so with 0.9 s left the text is already "00:00" while isFinish() is
    // still false. For 3725.9 s, whole is 3725, giving 125 / 60 = 2 minutes and 5 seconds:
    // "02:05".
    const std::int64_t whole = left > 0.0 ? static_cast<std::int64_t>(left) : 0;
    return engine::format::Composite("{0:00}:{1:00}", {whole % 3600 / 60, whole % 60});
}

void CountDownTimer::reset(double tick) {
    endTime_ = CountDownTimerManager::StoreEndTime(label_, tick);
}

std::int64_t CountDownTimerManager::StoreEndTime(std::string_view label, double tick) {
    const engine::Clock& clock = engine::Clock::Instance();
    const std::int64_t end = SaturatingAdd(clock.NowUtcMilliseconds(), TickMilliseconds(tick));
    const std::string text = clock.FormatLocal(end);
    engine::Prefs().SetString(label, text);
    // The stored text has whole seconds; keep what it reads back to so that memory and store
    // agree after a restart.
    return clock.ParseLocal(text).value_or(end);
}

std::int64_t CountDownTimerManager::ReadEndTime(std::string_view label) {
    const engine::Clock& clock = engine::Clock::Instance();
    const std::string text = engine::Prefs().GetString(label);
    if (const auto end = clock.ParseLocal(text)) {
        return *end;
    }
    engine::log::Warn("CountDownTimer " + std::string(label) + ": unreadable end time \"" + text +
                      "\", counted as ended");
    // Overwriting the bad text leaves a readable end time for later reads.
    return StoreEndTime(label, 0.0);
}

CountDownTimer& CountDownTimerManager::GetCountDownTimer(std::string_view label,
                                                         double defaultTick) {
    auto found = timerDic_.find(label);
    // defaultTick counts only when the key is absent. A cached object whose key was deleted is
    // restarted in place, so references handed out earlier see the new end time.
    if (!engine::Prefs().HasKey(label)) {
        const std::int64_t end = StoreEndTime(label, defaultTick);
        if (found != timerDic_.end()) {
            found->second->endTime(end);
        }
    }
    if (found == timerDic_.end()) {
        found = timerDic_
                    .emplace(std::string(label), std::make_unique<CountDownTimer>(
                                                     std::string(label), ReadEndTime(label)))
                    .first;
    }
    // The map holds pointers, so this reference stays valid as other labels are added.
    return *found->second;
}

void CountDownTimerManager::NewTimer(std::string_view label, double tick) {
    const std::int64_t end = StoreEndTime(label, tick);
    if (const auto found = timerDic_.find(label); found != timerDic_.end()) {
        found->second->endTime(end);
    }
}

bool CountDownTimerManager::DestroyCountDownTimer(std::string_view label) {
    if (!engine::Prefs().HasKey(label)) {
        return false;
    }
    // A cached object keeps its old end time until GetCountDownTimer finds the key gone and starts
    // it again, or NewTimer sets it.
    engine::Prefs().DeleteKey(label);
    return true;
}

}  // namespace wumble
