#include "engine/http/http_client.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/http/curl_library.hpp"
#include "engine/http/url_policy.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace engine {
namespace {

bool IsSecretHeader(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "cookie" || lower == "authorization";
}

// Only lists made by a loaded libcurl exist.
struct SlistDeleter {
    void operator()(curl_slist* list) const { Curl()->slist_free_all(list); }
};

struct BodySink {
    std::string* body;
    std::size_t limit;
    bool overflow = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflow = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body->append(data, bytes);
    return bytes;
}

}  // namespace

// One worker thread's transfer state: a multi handle (so Shutdown can wake a waiting transfer at
// once) around one easy handle that is reused for every request, keeping its connection alive.
class HttpClient::Worker {
  public:
    explicit Worker(const CurlLibrary* curl)
        : curl_(curl),
          multi_(curl != nullptr ? curl->multi_init() : nullptr),
          easy_(curl != nullptr ? curl->easy_init() : nullptr) {}
    ~Worker() {
        if (easy_ != nullptr) {
            curl_->easy_cleanup(easy_);
        }
        if (multi_ != nullptr) {
            curl_->multi_cleanup(multi_);
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Wake() {
        if (multi_ != nullptr) {
            curl_->multi_wakeup(multi_);
        }
    }

    HttpResult Perform(const Job& job, const HttpSettings& settings,
                       const std::atomic<bool>& abort);

  private:
    const CurlLibrary* curl_;  // null when libcurl cannot be loaded
    CURLM* multi_;
    CURL* easy_;
};

HttpResult HttpClient::Worker::Perform(const Job& job, const HttpSettings& settings,
                                       const std::atomic<bool>& abort) {
    HttpResult result;
    if (multi_ == nullptr || easy_ == nullptr) {
        result.error = "HTTP transport could not be initialised";
        return result;
    }
    const HttpRequest& request = job.request;

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    bool carriesSecret = false;
    for (const auto& [name, value] : request.headers) {
        carriesSecret = carriesSecret || IsSecretHeader(name);
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* grown = curl_->slist_append(headers.get(), line.c_str());
        if (grown == nullptr) {
            result.error = "out of memory";
            return result;
        }
        (void)headers.release();
        headers.reset(grown);
    }
    // No "Expect: 100-continue" round trip for larger bodies.
    if (curl_slist* grown = curl_->slist_append(headers.get(), "Expect:"); grown != nullptr) {
        (void)headers.release();
        headers.reset(grown);
    }

    char errorText[CURL_ERROR_SIZE] = {};
    BodySink sink{&result.body, settings.maxResponseBytes};

    curl_->easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
    curl_->easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, job.scheme == "http" ? "http" : "https");
    curl_->easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    if (IsLoopbackHost(job.host)) {
        // Loopback traffic (plain http included) never passes through a configured proxy.
        curl_->easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    }
    curl_->easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText);
    curl_->easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) {
        curl_->easy_setopt(easy_, CURLOPT_CAINFO, settings.caFile.c_str());
        curl_->easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
    }
    curl_->easy_setopt(easy_, CURLOPT_HTTPHEADER, headers.get());
    curl_->easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_->easy_setopt(easy_, CURLOPT_WRITEDATA, &sink);
    if (request.timeout.count() > 0) {
        curl_->easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    }
    const bool follow = !job.post && request.followRedirects && !carriesSecret;
    curl_->easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    if (follow) {
        curl_->easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
        curl_->easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    if (job.post) {
        curl_->easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_->easy_setopt(easy_, CURLOPT_POSTFIELDS, request.body.data());
        curl_->easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_->easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = CURLE_OK;
    bool finished = false;
    if (curl_->multi_add_handle(multi_, easy_) != CURLM_OK) {
        result.error = "HTTP transfer could not be started";
        return result;
    }
    while (!abort.load()) {
        int running = 0;
        if (curl_->multi_perform(multi_, &running) != CURLM_OK) {
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_->multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                code = message->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) {
            break;
        }
        curl_->multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    curl_->multi_remove_handle(multi_, easy_);
    long status = 0;
    curl_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    long newConnections = 0;
    curl_->easy_getinfo(easy_, CURLINFO_NUM_CONNECTS, &newConnections);
    // The handle must not keep pointers to this call's buffers and header list; its kept-alive
    // connection survives the reset.
    curl_->easy_reset(easy_);

    if (!finished) {
        result.body.clear();
        result.error = abort.load() ? "cancelled" : "HTTP transfer failed";
        return result;
    }
    result.status = status;
    result.reusedConnection = newConnections == 0;
    if (code == CURLE_OK) {
        result.curlOk = true;
        return result;
    }
    result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    if (sink.overflow) {
        result.error = "response body larger than the limit";
    } else {
        result.error = errorText[0] != '\0' ? std::string(errorText) : curl_->easy_strerror(code);
    }
    result.body.clear();
    return result;
}

HttpClient::HttpClient(HttpSettings settings)
    : settings_(std::move(settings)), alive_(std::make_shared<std::atomic<bool>>(true)) {
    const CurlLibrary* curl = Curl();
    const std::size_t count = std::max<std::size_t>(1, settings_.workers);
    workers_.reserve(count);
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        workers_.push_back(std::make_unique<Worker>(curl));
    }
    for (std::size_t i = 0; i < count; ++i) {
        threads_.emplace_back([this, worker = workers_[i].get()] { WorkerLoop(*worker); });
    }
}

HttpClient::~HttpClient() {
    Shutdown();
}

void HttpClient::Post(HttpRequest request, HttpCallback callback) {
    Enqueue(true, std::move(request), std::move(callback));
}

void HttpClient::Get(HttpRequest request, HttpCallback callback) {
    Enqueue(false, std::move(request), std::move(callback));
}

void HttpClient::Enqueue(bool post, HttpRequest request, HttpCallback callback) {
    const UrlCheck check = CheckUrl(request.url, settings_.allowLoopbackPlainHttp);
    const char* method = post ? "POST" : "GET";
    if (!check.allowed) {
        log::Warn(fmt::format("http {} refused ({}): {}", method, check.host, check.reason));
        HttpResult refused;
        refused.refused = true;
        refused.error = "refused: " + check.reason;
        Deliver(std::move(callback), std::move(refused));
        return;
    }
    // A request tells the server what the game did: what the game stored before it reaches
    // storage first (see PrefStore::BeginGroup).
    (void)Prefs().Commit();
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.push_back(Job{post, std::move(request), std::move(callback), check.scheme,
                             check.host, check.path});
        queued_.store(queue_.size(), std::memory_order_release);
    }
    wake_.notify_one();
}

void HttpClient::Deliver(HttpCallback callback, HttpResult result) {
    if (!callback) {
        return;
    }
    MainQueue::Instance().Post(
        [alive = alive_, callback = std::move(callback), result = std::move(result)]() mutable {
            if (alive->load()) {
                callback(std::move(result));
            }
        });
}

void HttpClient::WorkerLoop(Worker& worker) {
    for (;;) {
        // A request often follows the answer of the one before (a sequence of calls, a retry):
        // look for it briefly before sleeping, which saves that request a thread wake-up.
        for (const double until = SteadySeconds() + kSpinBeforeSleepSeconds;
             queued_.load(std::memory_order_acquire) == 0 && SteadySeconds() < until;) {
            std::this_thread::yield();
        }
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_release);
        }
        HttpResult result = worker.Perform(job, settings_, abort_);
        // Method, path and status only: headers and bodies may carry the token.
        const char* method = job.post ? "POST" : "GET";
        if (result.curlOk) {
            log::Debug(fmt::format("http {} {} -> {}", method, job.path, result.status));
        } else {
            log::Warn(fmt::format("http {} {} failed: {}", method, job.path, result.error));
        }
        Deliver(std::move(job.callback), std::move(result));
    }
}

void HttpClient::Shutdown() {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
        queue_.clear();
        queued_.store(0, std::memory_order_release);
    }
    alive_->store(false);
    abort_.store(true);
    wake_.notify_all();
    for (auto& worker : workers_) {
        worker->Wake();
    }
    for (auto& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

}  // namespace engine
