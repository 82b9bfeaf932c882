#pragma once

#include <cstdint>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"

namespace wumble {

// The double-the-reward dialog of a daily task or an achievement: the caller has paid the coins
// once; a video pays them once more. The take button (no video) appears after 5 seconds. Shown
// while its object is active.
class DoubleRewardUI : public engine::Component {
  public:
    static constexpr std::int32_t Task = 1;
    static constexpr std::int32_t Achievement = 2;
    static constexpr float kTakeDelaySeconds = 5.0f;
    static constexpr const char* kTaskPlacement = "orchel_dailytask_double_claim_R";
    static constexpr const char* kAchievementPlacement = "orchel_achieve_double_claim_R";

    engine::WeakObject getBtn;               // takes the reward as paid and closes
    engine::WeakRef<engine::Text> coinText;  // the amount a video adds
    std::int64_t coinNum = 0;
    std::int32_t source = 0;

    // Remembers both, shows the dialog with the take button hidden and shows it 5 seconds later.
    void Open(std::int64_t coin, std::int32_t sourceKind);
    // The video of the source's placement (an empty placement for another source); when it pays,
    // the coins once more and close; when it fails, the notice.
    void DoubleReward();
    // Cancels the pending take button and hides.
    void Close();

    // The placement of a source's video.
    [[nodiscard]] static const char* Placement(std::int32_t sourceKind);

  private:
    engine::Routine ShowTakeLater();
    engine::RoutineHandle take_;
};

}  // namespace wumble
