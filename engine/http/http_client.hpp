#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// Transport settings, fixed for the life of a client.
struct HttpSettings {
    // PEM bundle of the certificate authorities to trust instead of the system's (a local
    // server's own certificate, for example). Empty: the system bundle. Peer and host
    // verification are always on; there is no setting to turn them off.
    std::string caFile;
    // Plain http to a loopback host (127.0.0.0/8, ::1, localhost) for local play. Off: https only.
    bool allowLoopbackPlainHttp = false;
    // Worker threads; each keeps one connection alive for reuse. At least 1.
    std::size_t workers = 2;
    // Larger response bodies end the transfer with an error instead of growing without bound.
    std::size_t maxResponseBytes = 16u << 20;
};

struct HttpRequest {
    std::string url;
    // Sent as given. Their values never reach the log: the token travels in the cookie header.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Zero: no time-out.
    std::chrono::milliseconds timeout{0};
    // Honoured by Get only, and only for requests without a cookie or authorization header;
    // Post never follows a redirect.
    bool followRedirects = false;
};

struct HttpResult {
    bool curlOk = false;            // the transfer completed (any HTTP status)
    long status = 0;                // HTTP status, 0 when no response arrived
    std::string body;               // response body
    std::string error;              // transport error text; empty when curlOk
    bool timedOut = false;          // the request's time-out ended it
    bool refused = false;           // refused by the URL policy: nothing was sent
    bool reusedConnection = false;  // sent over a connection kept alive from an earlier request

    // A completed transfer with a 2xx status.
    [[nodiscard]] bool Succeeded() const { return curlOk && status >= 200 && status < 300; }
};

using HttpCallback = std::function<void(HttpResult)>;

// Asynchronous HTTP transport over libcurl. Post and Get return at once; the work runs on a small
// pool of worker threads and every callback runs on the main thread, from
// engine::MainQueue::Instance().Drain(). Requests refused by the URL policy are answered the same
// way (on the main thread, never from inside Post).
//
// libcurl is loaded by a worker's first transfer. A worker without a transfer yet opens the TCP
// connection to a host given by its address itself and hands it to libcurl only once it is made,
// so a request to a server that is not there (no game server running) fails without loading
// libcurl ("Failed to connect to HOST port PORT: ...", or timedOut).
//
// Shutdown (also run by the destructor) aborts transfers in flight, drops queued requests and
// joins the workers. Callbacks of requests that had not been delivered when Shutdown began are
// never run, nor are those of requests made after it, so an owner may destroy the client together
// with the objects its callbacks use.
class HttpClient {
  public:
    // How long an idle worker keeps looking for the next request before it sleeps.
    static constexpr double kSpinBeforeSleepSeconds = 0.0005;

    explicit HttpClient(HttpSettings settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void Post(HttpRequest request, HttpCallback callback);
    void Get(HttpRequest request, HttpCallback callback);

    void Shutdown();

    [[nodiscard]] const HttpSettings& Settings() const { return settings_; }

  private:
    struct Job {
        bool post = true;
        HttpRequest request;
        HttpCallback callback;
        std::string scheme;  // as checked when the request was queued
        std::string host;
        std::string path;
        int port = 0;
    };
    class Worker;

    void Enqueue(bool post, HttpRequest request, HttpCallback callback);
    void Deliver(HttpCallback callback, HttpResult result);
    void WorkerLoop(Worker& worker);

    HttpSettings settings_;
    // Shared with callbacks waiting in the main queue: false once Shutdown began.
    std::shared_ptr<std::atomic<bool>> alive_;
    // Read by transfers in flight: true once Shutdown began.
    std::atomic<bool> abort_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::atomic<std::size_t> queued_{0};  // queue_.size(), readable without the lock
    bool stopping_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> threads_;
};

}  // namespace engine
