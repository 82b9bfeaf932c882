#pragma once

#include "engine/scene/component.hpp"

namespace wumble {

// Start-up hook of the main scene, run when it starts: multi-touch off, the static tables loaded
// (a second Init of the registry does nothing), the daily tasks initialised.
class GameInit : public engine::Component {
  public:
    void Start() override;
};

}  // namespace wumble
