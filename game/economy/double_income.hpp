#pragma once

#include <cstdint>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"

namespace wumble {

// The double-income dialog: a video adds 2 hours of double income, or 4 while it already runs.
// Shown while its object is active; opened by the router and the feature guide.
class DoubleIncome : public engine::Component {
  public:
    static constexpr const char* kPlacement = "orchel_double_R";
    static constexpr std::int32_t kFirstHours = 2;
    static constexpr std::int32_t kMoreHours = 4;

    // True while double income runs, kept by BuffManager each frame; production and the income
    // label read the boost itself, so both follow its end time to the frame.
    static inline bool IsDoubleCoin = false;

    engine::WeakObject give2HText;  // the 2-hour offer, shown while double income is off
    engine::WeakObject give4HText;  // the 4-hour offer, shown while it runs
    engine::WeakRef<engine::Text> RemainTimeText;
    // Set by a task's video reward when double income was off: the next video adds 2 hours.
    bool firstEnhanceReward = false;

    // Records "Velmora_Doublecoinspop_click", shows, records "Velmora_Doublecoinspop_Show".
    void Show();
    // Records "Velmora_Doublecoinspop_Back_Click" and hides.
    void Hide();
    // Asks for the video; when it pays, adds the hours and hides; when it fails, the notice.
    void OnVideoAddTimeClick();
    // A task's video reward: `extra` hours of double income; when double income was off, the
    // next video of this dialog adds 2 hours.
    void TaskVideoReward(std::int32_t extra);

    void Update() override;

  private:
    static void AddHours(std::int32_t hours);
    // Hides without a record (a paid video closes the dialog, not the player).
    void Close();
    std::int64_t shown_ = -1;
};

}  // namespace wumble
