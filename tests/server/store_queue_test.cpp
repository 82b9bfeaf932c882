#include "server/core/store_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/core/store.hpp"

namespace {

constexpr std::int64_t kNowSeconds = 1797978019;

// An in-memory store that tells what the queue did with it: the groups it was given, whether
// each group's commit had happened when its jobs were told done, and a commit that fails on
// demand.
class WatchedStore final : public server::Store {
  public:
    explicit WatchedStore(std::size_t group) : group_(group) {
        std::string error;
        inner_ = server::Store::OpenInMemory(error);
        EXPECT_TRUE(inner_) << error;
    }

    std::optional<Player> Identify(std::string_view token, std::int64_t now) override {
        return inner_->Identify(token, now);
    }
    std::optional<server::Account> LoadAccount(std::int64_t id) override {
        return inner_->LoadAccount(id);
    }
    std::optional<server::Account> SyncAccount(std::int64_t id,
                                               const server::AccountReport& report) override {
        return inner_->SyncAccount(id, report);
    }
    bool SaveCoinBalance(std::int64_t id, std::int64_t coins) override {
        return inner_->SaveCoinBalance(id, coins);
    }
    bool AddRedeemRequest(std::int64_t id, const server::RedeemRequest& request,
                          std::int64_t now) override {
        return inner_->AddRedeemRequest(id, request, now);
    }
    std::int64_t RedeemRequestCount(std::int64_t id) override {
        return inner_->RedeemRequestCount(id);
    }
    std::int64_t PlayerCount() override { return inner_->PlayerCount(); }
    int SchemaVersion() override { return inner_->SchemaVersion(); }
    [[nodiscard]] Parallelism BestParallelism() const override { return {1, group_}; }

    bool InOneTransaction(const std::function<void()>& work) override {
        inner_->InOneTransaction(work);
        std::lock_guard lock(mutex_);
        ++commits_;
        return !failCommits_;
    }

    void FailCommits(bool fail) {
        std::lock_guard lock(mutex_);
        failCommits_ = fail;
    }
    int Commits() {
        std::lock_guard lock(mutex_);
        return commits_;
    }

  private:
    std::size_t group_;
    std::unique_ptr<server::Store> inner_;
    std::mutex mutex_;
    int commits_ = 0;
    bool failCommits_ = false;
};

// What a job saw: the commits made before it ran and before it was told done, and its outcome.
struct Seen {
    int commitsAtRun = -1;
    int commitsAtDone = -1;
    std::optional<bool> stored;
    std::thread::id doneOn;
};

// A job that syncs one player's money, or throws after that.
class SyncJob : public server::StoreJob {
  public:
    SyncJob(WatchedStore& store, std::string token, Seen& seen, bool throws = false)
        : store_(store), token_(std::move(token)), seen_(seen), throws_(throws) {}

    void Run() override {
        seen_.commitsAtRun = store_.Commits();
        const auto player = store_.Identify(token_, kNowSeconds);
        ASSERT_TRUE(player);
        server::AccountReport report;
        report.moneyBalance = 42;
        ASSERT_TRUE(store_.SyncAccount(player->id, report));
        if (throws_) {
            throw std::runtime_error("job failed");
        }
    }
    void Done(std::unique_ptr<server::StoreJob> self, bool stored) override {
        EXPECT_EQ(self.get(), this);
        seen_.commitsAtDone = store_.Commits();
        seen_.doneOn = std::this_thread::get_id();
        seen_.stored = stored;
    }

  private:
    WatchedStore& store_;
    std::string token_;
    Seen& seen_;
    bool throws_;
};

// A SyncJob that holds its group until the test opens the gate, so that the jobs submitted
// meanwhile queue up behind it.
class GateJob final : public SyncJob {
  public:
    GateJob(WatchedStore& store, Seen& seen) : SyncJob(store, "gate", seen) {}

    // Returns once the queue runs the job.
    void WaitUntilRunning() { running_.get_future().wait(); }
    void Open() { open_.set_value(); }

    void Run() override {
        running_.set_value();
        opened_.wait();
        SyncJob::Run();
    }

  private:
    std::promise<void> running_;
    std::promise<void> open_;
    std::shared_future<void> opened_ = open_.get_future().share();
};

// Submits a gate job to `queue` and waits until it runs; the caller opens it.
GateJob& HoldQueue(server::StoreQueue& queue, WatchedStore& store, Seen& seen) {
    auto gate = std::make_unique<GateJob>(store, seen);
    GateJob& held = *gate;
    queue.Submit(std::move(gate));
    held.WaitUntilRunning();
    return held;
}

// Jobs submitted from several threads while a group runs wait for it, then share one group,
// and each is told done only after its group's commit.
TEST(StoreQueue, JobsArrivingDuringAGroupShareTheNextOneAndAnswerAfterItsCommit) {
    constexpr int kWaiting = 24;
    WatchedStore store(64);
    server::StoreQueue queue(store);
    std::vector<Seen> seen(kWaiting + 1);
    GateJob& gate = HoldQueue(queue, store, seen[0]);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int i = t; i < kWaiting; i += 4) {
                queue.Submit(
                    std::make_unique<SyncJob>(store, "p" + std::to_string(i), seen[i + 1]));
            }
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    gate.Open();
    queue.Stop();

    EXPECT_EQ(store.Commits(), 2);
    EXPECT_EQ(seen[0].commitsAtRun, 0);
    EXPECT_EQ(seen[0].commitsAtDone, 1);
    for (int i = 1; i <= kWaiting; ++i) {
        EXPECT_EQ(seen[i].commitsAtRun, 1) << i;
        EXPECT_EQ(seen[i].commitsAtDone, 2) << i;
        EXPECT_EQ(seen[i].stored, true) << i;
    }
    EXPECT_EQ(store.PlayerCount(), kWaiting + 1);
}

struct FailureCase {
    const char* name;
    bool commitFails;
    int throwingJob;  // -1: none
    std::vector<bool> stored;
};

// A failed commit leaves every job of its group unstored; a job that throws leaves only itself.
TEST(StoreQueue, AJobIsStoredOnlyWhenItsGroupCommittedAndItDidNotFail) {
    const std::vector<FailureCase> cases = {
        {"commit fails", true, -1, {false, false, false, false}},
        {"one job throws", false, 2, {true, true, false, true}},
        {"all well", false, -1, {true, true, true, true}},
    };
    for (const FailureCase& c : cases) {
        WatchedStore store(16);
        store.FailCommits(c.commitFails);
        std::vector<Seen> seen(c.stored.size());
        {
            server::StoreQueue queue(store);
            GateJob& gate = HoldQueue(queue, store, seen[0]);
            for (std::size_t i = 1; i < c.stored.size(); ++i) {
                queue.Submit(std::make_unique<SyncJob>(store, "j" + std::to_string(i), seen[i],
                                                       static_cast<int>(i) == c.throwingJob));
            }
            gate.Open();
        }
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(seen[i].stored, c.stored[i]) << c.name << " job " << i;
        }
    }
}

TEST(StoreQueue, StopAnswersWhatIsQueuedAndLaterJobsRunOnTheCaller) {
    WatchedStore store(8);
    server::StoreQueue queue(store);
    ASSERT_EQ(queue.Threads(), 1u);
    constexpr int kQueued = 40;
    std::vector<Seen> seen(kQueued + 2);
    GateJob& gate = HoldQueue(queue, store, seen[kQueued]);
    for (int i = 0; i < kQueued; ++i) {
        queue.Submit(std::make_unique<SyncJob>(store, "q" + std::to_string(i), seen[i]));
    }
    gate.Open();
    queue.Stop();
    for (int i = 0; i < kQueued; ++i) {
        EXPECT_EQ(seen[i].stored, true) << i;
        EXPECT_NE(seen[i].doneOn, std::this_thread::get_id()) << i;
    }
    // The gate's group, then the forty queued behind it in groups of at most eight.
    EXPECT_EQ(store.Commits(), 1 + kQueued / 8);

    queue.Submit(std::make_unique<SyncJob>(store, "late", seen[kQueued + 1]));
    EXPECT_EQ(seen[kQueued + 1].stored, true);
    EXPECT_EQ(seen[kQueued + 1].doneOn, std::this_thread::get_id());
}

}  // namespace
