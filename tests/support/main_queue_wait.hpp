#pragma once

#include <functional>

namespace wumble::test {

// Drains engine::MainQueue on this (the main) thread, pausing a millisecond between rounds, until
// `done` holds; answers whether it did. The bound of about 20 seconds only keeps a broken build
// from hanging.
bool DrainMainQueueUntil(const std::function<bool()>& done);

}  // namespace wumble::test
