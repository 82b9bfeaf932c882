/*
 * Holds the services that network requests share: the HTTP client, the server's base URL and a
 * scheduler for delayed tasks. Each is made on first use from the current settings. Configure and
 * Shutdown discard the client and scheduler, and the next use builds them anew. Delayed tasks wait
 * on a thread of their own but are handed to the main queue to run.
 */
#include "game/net/net_context.hpp"

#include <algorithm>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/http/url_policy.hpp"
#include "engine/log/log.hpp"
#include "game/net/constant.hpp"

namespace wumble {

ThreadDelayScheduler::ThreadDelayScheduler() : thread_([this] { Loop(); }) {}

ThreadDelayScheduler::~ThreadDelayScheduler() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Tasks still waiting are dropped without running; those already posted to the main queue
        // are not called back.
        waiting_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void ThreadDelayScheduler::After(std::chrono::milliseconds delay, std::function<void()> task) {
    // Stored as an absolute time: 1500 ms asked for at 10.0 gives 11.5. A negative delay counts as
    // zero.
    const double due = engine::SteadySeconds() +
                       static_cast<double>(std::max<std::int64_t>(0, delay.count())) / 1000.0;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        waiting_.emplace(due, std::move(task));
    }
    // The loop may be sleeping towards a later task, so it is woken to work out its wait again.
    wake_.notify_all();
}

// Takes the first entry as the one due soonest. Both waits release the mutex, and an early wake-up
// only leads to another look at the time.
void ThreadDelayScheduler::Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (waiting_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const double now = engine::SteadySeconds();
        auto first = waiting_.begin();
        if (first->first <= now) {
            std::function<void()> task = std::move(first->second);
            waiting_.erase(first);
            engine::MainQueue::Instance().Post(std::move(task));
            continue;
        }
        wake_.wait_for(lock, std::chrono::duration<double>(first->first - now));
    }
}

NetContext& NetContext::Instance() {
    static NetContext context;
    return context;
}

NetContext::NetContext() {
    // The transport's workers post into the main queue and write to the log until they are
    // joined, so both must outlive this object: made first, they are destroyed after it.
    (void)engine::MainQueue::Instance();
    engine::log::Debug("net: request services ready");
}

NetContext::~NetContext() {
    Shutdown();
}

// Shutdown comes first because a live client keeps the settings it was built with. It also
// discards a scheduler given through SetScheduler, so set that one after this call.
void NetContext::Configure(NetSettings settings, NetTiming timing) {
    Shutdown();
    settings_ = std::move(settings);
    timing_ = timing;
    baseUrl_.reset();
}

void NetContext::SetScheduler(std::unique_ptr<DelayScheduler> scheduler) {
    scheduler_ = std::move(scheduler);
}

DelayScheduler& NetContext::Scheduler() {
    if (!scheduler_) {
        scheduler_ = std::make_unique<ThreadDelayScheduler>();
    }
    return *scheduler_;
}

engine::HttpClient& NetContext::Client() {
    if (!client_) {
        engine::HttpSettings http;
        http.caFile = settings_.ca_file;
        http.allowLoopbackPlainHttp = settings_.allow_loopback_http;
        // Clamped while still signed, since a negative count would turn into a huge size: -3
        // becomes 1, and 100 becomes 64.
        http.workers = static_cast<std::size_t>(std::clamp(settings_.workers, 1, 64));
        client_ = std::make_unique<engine::HttpClient>(std::move(http));
    }
    return *client_;
}

// Worked out once and kept until Configure, so a change of server in between is not noticed.
const std::string& NetContext::BaseUrl() {
    if (!baseUrl_) {
        // Plain http only where local play asked for it and the server is this machine; the
        // transport checks the same rule again for every request.
        const std::string host = Constant::server();
        const bool plain =
            settings_.allow_loopback_http && engine::IsLoopbackHost(ServerHostName(host));
        baseUrl_ = (plain ? "http://" : "https://") + host + "/";
    }
    return *baseUrl_;
}

void NetContext::Send(engine::HttpRequest request, engine::HttpCallback callback) {
    if (observer_) {
        // The observer must run before the request is moved into the client.
        observer_(request);
    }
    Client().Post(std::move(request), std::move(callback));
}

void NetContext::Shutdown() {
    scheduler_.reset();
    if (client_) {
        client_->Shutdown();
        client_.reset();
    }
}

std::chrono::milliseconds RetryDelay(std::int32_t retrySecondsDelay) {
    // Scales the configured length of a second: at 1000 ms, 3 gives 3000 ms, and a negative count
    // gives no delay.
    return NetContext::Instance().Timing().second * std::max(0, retrySecondsDelay);
}

}  // namespace wumble
