#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Hands results of background work to the main thread. Any thread may Post; the frame loop calls
// Drain once per frame, so every callback of the game runs on the main thread.
class MainQueue {
  public:
    static MainQueue& Instance();

    void Post(std::function<void()> task);
    // Runs every task posted before the call, in posting order. Tasks posted while draining run at
    // the next drain. Returns how many ran.
    std::size_t Drain();
    [[nodiscard]] bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace engine
