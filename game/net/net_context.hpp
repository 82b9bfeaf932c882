#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/http/http_client.hpp"
#include "game/net/net_settings.hpp"

namespace wumble {

// Runs tasks on the main thread after a delay: the long-lived shared runner of the request
// waits (re-sends and retries). Destroying a scheduler drops the tasks still waiting.
class DelayScheduler {
  public:
    DelayScheduler() = default;
    DelayScheduler(const DelayScheduler&) = delete;
    DelayScheduler& operator=(const DelayScheduler&) = delete;
    virtual ~DelayScheduler() = default;
    // `task` runs from engine::MainQueue once `delay` has passed (a delay of 0 or less: at the
    // next drain). Any thread.
    virtual void After(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// One timer thread over the engine's steady seconds; due tasks are handed to the main queue in
// deadline order (equal deadlines in the order given).
class ThreadDelayScheduler final : public DelayScheduler {
  public:
    ThreadDelayScheduler();
    ~ThreadDelayScheduler() override;
    void After(std::chrono::milliseconds delay, std::function<void()> task) override;

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<double, std::function<void()>> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

// Durations of the request paths. Defaults are the game's; tests shorten them.
struct NetTiming {
    // Length of one second of a retry delay (retrySecondsDelay counts these).
    std::chrono::milliseconds second{1000};
    // Each send of the typed path: an answer that takes longer is a network error.
    std::chrono::milliseconds typedSendTimeout{30000};
    // Each send of the event path.
    std::chrono::milliseconds eventTimeout{10000};
};

// The process's network services: settings, the transport, the delay runner and the base URL.
// The base URL is fixed the first time it is asked for; Configure (start-up, tests) drops it
// together with the transport, so the next use builds both from the new settings. Main thread.
class NetContext {
  public:
    static NetContext& Instance();
    ~NetContext();
    NetContext(const NetContext&) = delete;
    NetContext& operator=(const NetContext&) = delete;

    // Replaces settings and timing. Requests in flight and waits still pending are abandoned
    // (their promises and callbacks never settle).
    void Configure(NetSettings settings, NetTiming timing = {});
    // Replaces the delay runner (abandoning its pending waits).
    void SetScheduler(std::unique_ptr<DelayScheduler> scheduler);

    [[nodiscard]] const NetSettings& Settings() const { return settings_; }
    [[nodiscard]] const NetTiming& Timing() const { return timing_; }
    [[nodiscard]] DelayScheduler& Scheduler();
    [[nodiscard]] engine::HttpClient& Client();

    // "https://" + Constant.server + "/", computed on the first call after Configure; "http://"
    // instead when the settings allow loopback http and the server's host is a loopback one.
    [[nodiscard]] const std::string& BaseUrl();

    // Every request either path hands to the transport passes here first. The observer sees
    // the request as sent (cookie included): a diagnostics seam, never logged.
    using SendObserver = std::function<void(const engine::HttpRequest&)>;
    void SetSendObserver(SendObserver observer) { observer_ = std::move(observer); }
    void Send(engine::HttpRequest request, engine::HttpCallback callback);

    // Ends the transport and the delay runner (quit). The next use starts them again.
    void Shutdown();

  private:
    NetContext();

    NetSettings settings_;
    NetTiming timing_;
    std::unique_ptr<engine::HttpClient> client_;
    std::unique_ptr<DelayScheduler> scheduler_;
    std::optional<std::string> baseUrl_;
    SendObserver observer_;
};

// Applies the delay runner's unit to a count of retry seconds (negative counts as 0).
[[nodiscard]] std::chrono::milliseconds RetryDelay(std::int32_t retrySecondsDelay);

}  // namespace wumble
