#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/core/store.hpp"

namespace server {

// One request's store work, handed to a StoreQueue.
class StoreJob {
  public:
    virtual ~StoreJob() = default;
    // The store calls, on a thread of the queue, inside the transaction of the job's group.
    virtual void Run() = 0;
    // After the group ended, on the same thread: `stored` when what Run wrote is stored (its
    // group committed, and Run did not throw). Only now may the job's answer go out. `self` is
    // the job itself, so that it can pass itself on, to be answered and destroyed on the thread
    // that made it, instead of being freed here.
    virtual void Done(std::unique_ptr<StoreJob> self, bool stored) = 0;
};

// Runs store work on threads of its own, so that the serving threads never wait on the store:
// as many threads as the store serves callers at once (Store::BestParallelism). Each thread
// takes the jobs queued so far, up to the store's group size, runs them in one transaction
// (Store::InOneTransaction) and reports them done only after it: under load many syncs share
// one commit, and an answer never goes out before what it reports is stored. Thread-safe.
class StoreQueue {
  public:
    explicit StoreQueue(Store& store);
    ~StoreQueue();
    StoreQueue(const StoreQueue&) = delete;
    StoreQueue& operator=(const StoreQueue&) = delete;

    // Queues `job`; after Stop it runs at once on the calling thread, as a group of its own.
    void Submit(std::unique_ptr<StoreJob> job);
    // Runs every job still queued, then ends the threads. Idempotent.
    void Stop();

    [[nodiscard]] unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }

  private:
    void Serve();
    // Returns when a job is queued or after a short look.
    void AwaitJobs() const;
    void RunGroup(std::vector<std::unique_ptr<StoreJob>>& group);

    Store& store_;
    const std::size_t groupSize_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::unique_ptr<StoreJob>> jobs_;
    std::atomic<std::size_t> queuedCount_{0};  // jobs_.size(), read without the lock
    unsigned waiting_ = 0;                     // threads asleep on queued_
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
