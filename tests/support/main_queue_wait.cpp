/*
 * Alternates testing the condition with draining the main queue, so a condition that already holds
 * drains nothing; the last word is a fresh test of `done`, which must therefore bear repeated
 * calls.
 */
#include "tests/support/main_queue_wait.hpp"

#include <chrono>
#include <thread>

#include "engine/core/main_queue.hpp"

namespace wumble::test {

bool DrainMainQueueUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
        engine::MainQueue::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace wumble::test
