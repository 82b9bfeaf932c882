#pragma once

#include <cstdint>

#include "engine/scene/component.hpp"

namespace wumble {

// The daily task page.
class TaskUI : public engine::Component {
  public:
    // The reward base of every claim: the city's income per second when the page was last
    // built; 0 before it was first built.
    static inline std::int64_t increase = 0;
};

}  // namespace wumble
