#pragma once

#include <string>
#include <string_view>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_manager.hpp"

namespace engine {
class Scene;
}

namespace wumble {

// The testers' overlay of the player's user group: from the launch page's end on (or at once
// when it opens after it), at most once a second, "User Group: {0}\nAd Shown: {1}\nAd Click:
// {2}" with the group's letter and both counters. Opened through the router under its name.
class UserGroupPanel final : public engine::Component {
  public:
    static constexpr std::string_view kScreenId = "UserGroupPanel";
    // Drawn above the dialogs.
    static constexpr int kSortingOrder = 900;

    engine::WeakRef<engine::Text> groupText;

    void Awake() override;
    void Update() override;

    [[nodiscard]] bool updating() const { return updating_; }
    // The overlay's text for a group's name and the two counters.
    [[nodiscard]] static std::string Describe(std::string_view group, int shown, int clicks);

  private:
    void OnLaunchPageFinish(void* sender, const EventArgs* args);

    bool updating_ = false;
    // Unscaled game time of the last refresh; the first comes at once.
    double lastUpdateTime_ = -60.0;
    EventConnection launchPageFinish_;
};

// Shows the overlay, building it (a persistent scene root) the first time.
UserGroupPanel& ShowUserGroupPanel(engine::Scene& scene);

}  // namespace wumble
