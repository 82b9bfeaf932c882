#pragma once

#include <string>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// The cash picture of the chosen country: the sprite `prefix` + the country's cash icon name
// (a column of the country table), or `fallback` where no such sprite exists. Follows a later
// choice of country from the next frame on.
class CashIcon : public engine::Component {
  public:
    // The image driven; the image of the same object when not set.
    engine::WeakRef<engine::Image> image{engine::kOptionalReference};
    std::string prefix;
    std::string fallback;

    void Awake() override;
    void Update() override;

  private:
    void Show();

    const LocalLanguageConfigSData* shown_ = nullptr;
    bool first_ = true;
};

}  // namespace wumble
