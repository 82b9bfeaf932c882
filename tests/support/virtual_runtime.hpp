#pragma once

#include <cstdint>
#include <memory>

#include "engine/runtime/runtime.hpp"

namespace wumble::test {

// The engine's runtime on its virtual clock, whose wall clock starts at `startUtcMs` and moves
// only with the frames the test steps.
inline std::unique_ptr<engine::Runtime> VirtualRuntime(std::int64_t startUtcMs) {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    options.virtualStartUtcMs = startUtcMs;
    return std::make_unique<engine::Runtime>(options);
}

}  // namespace wumble::test
