#pragma once

#include <cstdint>

#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"

namespace engine {
class Scene;
class Text;
}  // namespace engine

namespace platform {
class SimulatedAdNetwork;
}

namespace wumble::ads {

// The full-screen ad of the simulated network, drawn by the game over everything but toasts: the
// ad's kind and placement, its countdown in whole seconds of game time, and the "Close" button
// once the countdown has ended. Its backdrop catches the pointer, so nothing below reacts while
// an ad plays. Inactive while no ad shows.
class SimulatedAd final : public engine::Component {
  public:
    static constexpr int kSortingOrder = 20000;

    [[nodiscard]] static SimulatedAd* instance() { return instance_; }

    engine::WeakRef<engine::Text> title;
    engine::WeakRef<engine::Text> countdown;
    // The close button, named as its handler names it: shown once the countdown has ended.
    engine::WeakObject Close;

    void Awake() override;
    void OnDestroy() override;

    // Follows the network's showing ad: shows, counts down, offers the close button, hides. A
    // frame that changes none of the texts allocates nothing.
    void Follow(const platform::SimulatedAdNetwork& network);
    // Closes the ad through the network; ignored while the countdown runs.
    void OnCloseClick();

  private:
    static SimulatedAd* instance_;
    std::int32_t shownSeconds_ = -1;
};

// Builds the inactive "SimulatedAd" screen as a persistent scene root.
SimulatedAd& BuildSimulatedAd(engine::Scene& scene);

}  // namespace wumble::ads
