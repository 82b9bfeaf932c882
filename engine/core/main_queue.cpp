/*
 * Lets threads queue tasks for whichever thread drains them, using two lists.
 */
#include "engine/core/main_queue.hpp"

namespace engine {

MainQueue& MainQueue::Instance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::Post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
}

std::size_t MainQueue::Drain() {
    {
        const std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return 0;
        }
        // Swapping under the lock and running after its release lets a task call Post without
        // deadlocking.
        running_.swap(pending_);
    }
    const std::size_t count = running_.size();
    for (auto& task : running_) {
        task();
    }
    running_.clear();
    return count;
}

bool MainQueue::Empty() const {
    const std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
