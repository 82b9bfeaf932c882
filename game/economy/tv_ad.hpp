#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

class BetterBox;
class FasterBox;

// The home screen's TV: hands out a timed boost per tap, in turn (auto-merge and faster box;
// from the fifth rebuild on also better box), counted per day and city. Shown only while the
// experiment allows the home ad. The icon jumps every 20 seconds while no box or auto-merge boost
// runs; a bubble invites the first tap of a day.
class TvAd : public engine::Component {
  public:
    static constexpr float kJumpPause = 20.0f;
    static constexpr float kJumpHeight = 120.0f;
    static constexpr float kJumpLeg = 0.35f;
    static constexpr float kSettleSeconds = 0.2f;
    static constexpr float kFirstBubbleSeconds = 20.0f;
    static constexpr float kDayBubbleSeconds = 10.0f;
    static constexpr std::int32_t kBoxSeconds = 120;
    // From this rebuild on the TV also hands out better boxes.
    static constexpr std::int32_t kBetterBoxRebuild = 5;

    engine::WeakObject tvIcon;
    engine::WeakObject tvbubble;
    engine::WeakRef<FasterBox> crazyBox;
    engine::WeakRef<BetterBox> betterBox;
    float tvJumpTimer = 0.0f;
    float tvIconLocalY = 0.0f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The TV's tap: stops the jump and the bubble, then hands out the reward.
    void OnTVClick();
    // The bubble's tap: the same.
    void OnBubbleClick();
    // The reward of the count in force (day check first), then the count + 1.
    void GetBuffAward();

    // Rewards taken today in the current city.
    [[nodiscard]] std::int32_t count() const;

  private:
    void DayCheck();
    void ShowBubble(float seconds);
    void HideBubble();
    void Jump();
    void StopJump();
    engine::Routine BubbleTimer(float seconds);

    void OnDiscover(void* sender, const EventArgs* args);
    void OnCityChange(void* sender, const EventArgs* args);

    bool shown_ = false;
    std::vector<engine::TweenHandle> jump_;
    engine::RoutineHandle bubble_;
    std::vector<EventConnection> connections_;
};

}  // namespace wumble
