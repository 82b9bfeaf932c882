#pragma once

#include <cstdint>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/weak_ref.hpp"

namespace wumble {

// The coin burst towards the coin counter (published in `instance` while it lives). Each coin
// flies from this object to `coinIcon`; on arrival a light haptic pulse fires and the icon
// scales to 1.1 over 0.1 seconds and back.
class CoinParticle : public engine::Component {
  public:
    static inline CoinParticle* instance = nullptr;
    static constexpr float kIconPulseScale = 1.1f;
    static constexpr float kIconPulseSeconds = 0.1f;
    static constexpr float kForceDelaySeconds = 0.5f;
    static constexpr float kForceGravity = 0.05f;

    engine::WeakObject coinIcon;
    std::int32_t coinsPerBurst = 10;
    float flightSeconds = 0.6f;
    float spreadSeconds = 0.3f;  // the last coin leaves this long after the first
    // Gravity of the field that draws the coins to the counter; EnableForce raises it.
    float gravity = 0.0f;

    void Awake() override;
    void OnDestroy() override;

    void Play();
    // After kForceDelaySeconds, gravity = kForceGravity.
    void EnableForce();

    [[nodiscard]] std::int32_t arrived() const { return arrived_; }

  private:
    void OnArrive(engine::GameObject& coin);
    engine::Routine ForceAfterDelay();

    std::int32_t arrived_ = 0;
    engine::TweenHandle pulse_;
};

}  // namespace wumble
