#include "engine/http/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spdlog/fmt/fmt.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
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

// A connection's time limit when the request sets none (libcurl's own default).
constexpr std::chrono::milliseconds kDefaultConnectTimeout{300000};

// A socket address of an IP literal host.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

std::optional<SocketAddress> LiteralAddress(const std::string& host, int port) {
    SocketAddress out;
    if (port <= 0 || port > 65535) {
        return std::nullopt;
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        out.length = sizeof(sockaddr_in);
        return out;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        out.length = sizeof(sockaddr_in6);
        return out;
    }
    return std::nullopt;
}

// Same family, address and port (the rest of the structures may differ).
bool SameEndpoint(const sockaddr* a, const SocketAddress& b) {
    if (a->sa_family != b.storage.ss_family) {
        return false;
    }
    if (a->sa_family == AF_INET) {
        const auto* x = reinterpret_cast<const sockaddr_in*>(a);
        const auto* y = reinterpret_cast<const sockaddr_in*>(&b.storage);
        return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
    }
    const auto* x = reinterpret_cast<const sockaddr_in6*>(a);
    const auto* y = reinterpret_cast<const sockaddr_in6*>(&b.storage);
    return x->sin6_port == y->sin6_port &&
           std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof(in6_addr)) == 0;
}

// Whether libcurl would reach this host through a proxy named in the environment: its
// connection is then not the host's.
bool ProxyMayApply(const std::string& scheme, const std::string& host) {
    if (IsLoopbackHost(host)) {
        return false;  // loopback requests never use a proxy (CURLOPT_NOPROXY)
    }
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    const bool schemeProxy =
        scheme == "https" ? set("https_proxy") || set("HTTPS_PROXY") : set("http_proxy");
    return schemeProxy || set("all_proxy") || set("ALL_PROXY");
}

struct Connection {
    int socket = -1;
    std::string error;  // why there is none
    bool timedOut = false;
};

// A TCP connection to `address` within `limit`; `wakeFd` (an eventfd) or `abort` end the wait.
Connection Connect(const SocketAddress& address, const std::string& host, int port,
                   std::chrono::milliseconds limit, int wakeFd, const std::atomic<bool>& abort) {
    Connection out;
    const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            IPPROTO_TCP);
    if (fd < 0) {
        out.error = fmt::format("Could not open a socket: {}", std::strerror(errno));
        return out;
    }
    const auto failed = [&](int error) {
        ::close(fd);
        out.error =
            fmt::format("Failed to connect to {} port {}: {}", host, port, std::strerror(error));
        return out;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
        out.socket = fd;
        return out;
    }
    if (errno != EINPROGRESS) {
        return failed(errno);
    }
    const double until = SteadySeconds() + static_cast<double>(limit.count()) / 1000.0;
    for (;;) {
        if (abort.load()) {
            ::close(fd);
            out.error = "cancelled";
            return out;
        }
        const double left = until - SteadySeconds();
        if (left <= 0) {
            ::close(fd);
            out.error = fmt::format("Connection timed out after {} milliseconds", limit.count());
            out.timedOut = true;
            return out;
        }
        pollfd waits[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(waits, 2, static_cast<int>(std::ceil(left * 1000.0)));
        if (ready < 0 && errno != EINTR) {
            return failed(errno);
        }
        if ((waits[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            (void)::read(wakeFd, &count, sizeof(count));
        }
        if ((waits[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            int error = 0;
            socklen_t length = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                error = errno;
            }
            if (error != 0) {
                return failed(error);
            }
            out.socket = fd;
            return out;
        }
    }
}

}  // namespace

// One worker thread's transfer state: a multi handle (so Shutdown can wake a waiting transfer at
// once) around one easy handle that is reused for every request, keeping its connection alive.
//
// The handles, and with them libcurl, are made at the worker's first transfer. While there are
// none and the request names its host by address (see CheckUrl), the worker opens the TCP
// connection itself first and hands it to libcurl: a server that refuses or does not answer is
// told without loading libcurl and the TLS stack it brings.
class HttpClient::Worker {
  public:
    Worker() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Worker() {
        if (easy_ != nullptr) {
            curl_->easy_cleanup(easy_);
        }
        if (CURLM* multi = multi_.load(); multi != nullptr) {
            curl_->multi_cleanup(multi);
        }
        if (wakeFd_ >= 0) {
            ::close(wakeFd_);
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Safe from any thread.
    void Wake() {
        if (wakeFd_ >= 0) {
            const std::uint64_t one = 1;
            (void)::write(wakeFd_, &one, sizeof(one));
        }
        if (CURLM* multi = multi_.load(); multi != nullptr) {
            curl_->multi_wakeup(multi);
        }
    }

    HttpResult Perform(const Job& job, const HttpSettings& settings,
                       const std::atomic<bool>& abort);

  private:
    // Loads libcurl and makes the handles; false (with the reason in `error`) when it cannot.
    bool OpenHandles(std::string& error);
    // libcurl's socket callbacks: the connection opened here is handed over when libcurl asks
    // for a socket to the same address, and libcurl is told that it is connected already.
    static curl_socket_t OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int SocketOptions(void* self, curl_socket_t socket, curlsocktype purpose);

    const CurlLibrary* curl_ = nullptr;
    std::atomic<CURLM*> multi_{nullptr};  // read by Wake from other threads
    CURL* easy_ = nullptr;
    int wakeFd_;
    // The connection opened before libcurl was loaded, until libcurl takes it.
    int handed_ = -1;
    SocketAddress handedAddress_;
    int connected_ = -1;  // the socket libcurl took from handed_
};

bool HttpClient::Worker::OpenHandles(std::string& error) {
    if (easy_ != nullptr) {
        return true;
    }
    curl_ = Curl(&error);
    if (curl_ == nullptr) {
        return false;
    }
    CURLM* multi = curl_->multi_init();
    CURL* easy = curl_->easy_init();
    if (multi == nullptr || easy == nullptr) {
        if (easy != nullptr) {
            curl_->easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_->multi_cleanup(multi);
        }
        error = "HTTP transport could not be initialised";
        return false;
    }
    easy_ = easy;
    multi_.store(multi);
    return true;
}

curl_socket_t HttpClient::Worker::OpenSocket(void* self, curlsocktype /*purpose*/,
                                             curl_sockaddr* address) {
    auto* worker = static_cast<Worker*>(self);
    if (worker->handed_ >= 0 && SameEndpoint(&address->addr, worker->handedAddress_)) {
        worker->connected_ = worker->handed_;
        worker->handed_ = -1;
        return worker->connected_;
    }
    const int fd = ::socket(address->family, address->socktype, address->protocol);
    return fd >= 0 ? fd : CURL_SOCKET_BAD;
}

int HttpClient::Worker::SocketOptions(void* self, curl_socket_t socket, curlsocktype /*purpose*/) {
    const auto* worker = static_cast<const Worker*>(self);
    return socket == worker->connected_ ? CURL_SOCKOPT_ALREADY_CONNECTED : CURL_SOCKOPT_OK;
}

HttpResult HttpClient::Worker::Perform(const Job& job, const HttpSettings& settings,
                                       const std::atomic<bool>& abort) {
    HttpResult result;
    const HttpRequest& request = job.request;
    if (easy_ == nullptr && !ProxyMayApply(job.scheme, job.host)) {
        if (const auto address = LiteralAddress(job.host, job.port)) {
            const auto limit =
                request.timeout.count() > 0 ? request.timeout : kDefaultConnectTimeout;
            Connection connection = Connect(*address, job.host, job.port, limit, wakeFd_, abort);
            if (connection.socket < 0) {
                result.error = std::move(connection.error);
                result.timedOut = connection.timedOut;
                return result;
            }
            handed_ = connection.socket;
            handedAddress_ = *address;
        }
    }
    // A handed connection libcurl did not take is closed whatever happens below.
    struct CloseUnused {
        Worker& worker;
        ~CloseUnused() {
            if (worker.handed_ >= 0) {
                ::close(worker.handed_);
                worker.handed_ = -1;
            }
            worker.connected_ = -1;
        }
    } closeUnused{*this};
    if (std::string error; !OpenHandles(error)) {
        result.error = std::move(error);
        return result;
    }
    CURLM* const multi = multi_.load();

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
    if (handed_ >= 0) {
        curl_->easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &Worker::OpenSocket);
        curl_->easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
        curl_->easy_setopt(easy_, CURLOPT_SOCKOPTFUNCTION, &Worker::SocketOptions);
        curl_->easy_setopt(easy_, CURLOPT_SOCKOPTDATA, this);
    }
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
    if (curl_->multi_add_handle(multi, easy_) != CURLM_OK) {
        result.error = "HTTP transfer could not be started";
        return result;
    }
    while (!abort.load()) {
        int running = 0;
        if (curl_->multi_perform(multi, &running) != CURLM_OK) {
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_->multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                code = message->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) {
            break;
        }
        curl_->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_->multi_remove_handle(multi, easy_);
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
    const std::size_t count = std::max<std::size_t>(1, settings_.workers);
    workers_.reserve(count);
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        workers_.push_back(std::make_unique<Worker>());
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
                             check.host, check.path, check.port});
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
