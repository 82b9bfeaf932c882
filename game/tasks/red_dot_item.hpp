#pragma once

#include <cstdint>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/mono_singleton.hpp"
#include "game/core/period_timer.hpp"

namespace engine {
class Text;
}  // namespace engine

namespace wumble {

// The always-present object that runs the red dots' routines. A routine ends when its red dot is
// destroyed, so no update reaches a dot that is gone.
class RedDotRoutineHost : public MonoSingleton<RedDotRoutineHost> {};

// A red dot on a home-screen button: lit while something waits behind the button.
//
// When it starts (and the experiment value DIV_RED_DOT is not 0) a polled type updates the dot at
// once and then once a second: task, achi, auto_merge (no auto-merge boost and no free slot),
// city_shanghai, shop. city_guangzhou is never updated; double_income and shop also count idle
// time every frame and flash the dot for 3 seconds after 30 seconds (see Update).
class RedDotItem : public engine::Component {
  public:
    enum class RedDotType : std::int32_t {
        promotion_phone = 0,
        task = 1,
        achi = 2,
        auto_merge = 3,
        city_shanghai = 4,
        city_guangzhou = 5,
        double_income = 6,
        shop = 7,
    };
    static constexpr float kPollSeconds = 1.0f;
    static constexpr float kIdleSeconds = 30.0f;
    static constexpr float kFlashSeconds = 3.0f;

    explicit RedDotItem(RedDotType type = RedDotType::task) : redDotType(type) {}

    engine::WeakObject redDot;
    RedDotType redDotType;
    // The dot's backdrop, its text (not used) and the phone entrance's parts: only a phone
    // entrance's dot has them.
    engine::WeakObject redDotBg{engine::kOptionalReference};
    engine::WeakRef<engine::Text> redDotText{engine::kOptionalReference};
    float doubleIncomeShowTime = 0.0f;
    float shopShowTime = 0.0f;
    bool isShowIn3Second = false;
    engine::WeakObject phoneSmallRedDot{engine::kOptionalReference};
    engine::WeakObject phoneSelf{engine::kOptionalReference};

    void Start() override;
    // double_income, once discoverRebuild > 4: while no double income runs, counts frame time;
    // at 30 seconds with the dot hidden it flashes the dot and counts from 0 again. While double
    // income runs the dot is hidden unless it is flashing.
    // shop, once discoverRebuild > 5: counts frame time; at 30 seconds with the dot hidden it
    // flashes the dot and counts from 0 again.
    void Update() override;

    // promotion_phone: hides the dot and the small dot and starts the phone entrance's
    // animation (a gentle endless pulse).
    void UpdatePhoneRedDot();
    // Ends a flash: hides the dot and clears isShowIn3Second.
    void DismissRedDot();

    // One update of a polled type.
    void Refresh();

    [[nodiscard]] bool dotShown() const;

  private:
    void SetDot(bool shown);
    void Flash();
    static engine::Routine Poll(engine::WeakRef<RedDotItem> item);
    static engine::Routine DismissLater(engine::WeakRef<RedDotItem> item);

    PeriodTimer doubleIncomeClock_;  // adds the frame times to doubleIncomeShowTime
    PeriodTimer shopClock_;          // adds the frame times to shopShowTime
};

}  // namespace wumble
