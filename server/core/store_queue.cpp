#include "server/core/store_queue.hpp"

#include <pthread.h>
#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <exception>

#include "engine/log/log.hpp"

namespace server {

StoreQueue::StoreQueue(Store& store)
    : store_(store), groupSize_(std::max<std::size_t>(1, store.BestParallelism().group)) {
    const unsigned count = std::max(1u, store.BestParallelism().callers);
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        threads_.emplace_back([this] {
            // Named, so that `top -H` and the load test tell the store's threads apart.
            pthread_setname_np(pthread_self(), "store");
            Serve();
        });
    }
}

StoreQueue::~StoreQueue() {
    Stop();
}

void StoreQueue::Submit(std::unique_ptr<StoreJob> job) {
    {
        std::unique_lock lock(mutex_);
        if (!stopping_) {
            jobs_.push_back(std::move(job));
            queuedCount_.store(jobs_.size(), std::memory_order_relaxed);
            if (waiting_ > 0) {
                lock.unlock();
                queued_.notify_one();
            }
            return;
        }
    }
    std::vector<std::unique_ptr<StoreJob>> group;
    group.push_back(std::move(job));
    RunGroup(group);
}

void StoreQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void StoreQueue::Serve() {
    std::vector<std::unique_ptr<StoreJob>> group;
    group.reserve(groupSize_);
    for (;;) {
        if (threads_.size() == 1) {
            AwaitJobs();
        }
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            queued_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --waiting_;
            if (jobs_.empty()) {
                return;  // stopping, and nothing left to run
            }
            const std::size_t take = std::min(groupSize_, jobs_.size());
            for (std::size_t i = 0; i < take; ++i) {
                group.push_back(std::move(jobs_.front()));
                jobs_.pop_front();
            }
            queuedCount_.store(jobs_.size(), std::memory_order_relaxed);
        }
        RunGroup(group);
        group.clear();
    }
}

void StoreQueue::AwaitJobs() const {
    // Under load the next job comes within microseconds; sleeping and being woken for it costs
    // the thread more than this look, and the wake-up waits for a free core on a busy machine.
    // Only a lone thread looks: many threads that wait on database round trips would spend
    // cores looking.
    constexpr int kLooks = 4000;
    for (int i = 0; i < kLooks && queuedCount_.load(std::memory_order_relaxed) == 0; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        __asm__ __volatile__("yield");
#endif
    }
}

void StoreQueue::RunGroup(std::vector<std::unique_ptr<StoreJob>>& group) {
    std::vector<bool> threw(group.size(), false);
    bool stored = false;
    try {
        stored = store_.InOneTransaction([&] {
            for (std::size_t i = 0; i < group.size(); ++i) {
                try {
                    group[i]->Run();
                } catch (const std::exception& failure) {
                    engine::log::Error(fmt::format("store: a request failed: {}", failure.what()));
                    threw[i] = true;
                }
            }
        });
    } catch (const std::exception& failure) {
        engine::log::Error(fmt::format("store: a group of requests failed: {}", failure.what()));
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        try {
            StoreJob& job = *group[i];
            job.Done(std::move(group[i]), stored && !threw[i]);
        } catch (const std::exception& failure) {
            engine::log::Error(
                fmt::format("store: answering a request failed: {}", failure.what()));
        }
    }
}

}  // namespace server
