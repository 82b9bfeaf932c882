#include "server/http/https_server.hpp"

#include <malloc.h>
#include <openssl/ssl.h>
#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/log/log.hpp"
#include "server/http/request_reading.hpp"

namespace server::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxLoggedPath = 160;
// The first read of a request takes up to this much: a whole account sync arrives in one.
constexpr std::size_t kFirstReadBytes = 2048;
// After the last answer of a connection its input is read and dropped this long at most, so
// that a client still sending a refused body reads the answer instead of a reset.
constexpr std::chrono::milliseconds kLingerTime{1000};
constexpr std::size_t kLingerReadBytes = 4096;
// A failing accept (no file descriptors left) is retried after this pause instead of at once.
constexpr std::chrono::milliseconds kAcceptRetry{100};
// How often the allocator is asked to give freed memory back, when connections ended since.
constexpr std::chrono::milliseconds kTrimInterval{2000};
// Refused connections are logged on the first and then on every this many.
constexpr std::uint64_t kRefusalLogEvery = 1000;

std::string LoggedPath(std::string_view path) {
    return path.size() <= kMaxLoggedPath ? std::string(path)
                                         : std::string(path.substr(0, kMaxLoggedPath)) + "...";
}

class Connection;

// Work that other threads give back to the connections of one loop (HttpResume). Only the
// first of a run of deliveries posts the loop's drain, so a group of answers finished together
// wakes each loop once, and the two lists swap, so steady delivery allocates nothing.
struct Inbox {
    using Delivery = std::pair<std::shared_ptr<Connection>, std::unique_ptr<HttpWork>>;
    std::mutex mutex;
    std::vector<Delivery> arrived;   // under the mutex
    std::vector<Delivery> draining;  // the loop's own
};

}  // namespace

class HttpsServer::Impl {
  public:
    Impl(HttpsSettings settingsIn, HttpHandler& handlerIn)
        : settings(std::move(settingsIn)), handler(handlerIn) {
        if (settings.threads == 0) {
            settings.threads = std::max(1u, std::thread::hardware_concurrency());
        }
    }

    void Accept();
    // Every kTrimInterval: when connections ended since the last time, the memory they freed
    // goes back to the system (the allocator keeps freed heap pages otherwise, so RSS would stay
    // at its peak after a burst of connections or large requests).
    void TrimLater();
    // Any thread: `work` goes back to `connection`, which lives on loop `loop`.
    void Deliver(std::size_t loop, std::shared_ptr<Connection> connection,
                 std::unique_ptr<HttpWork> work);
    // On loop `loop`: answers what was delivered to it.
    void Drain(std::size_t loop);

    HttpsSettings settings;
    HttpHandler& handler;
    ssl::context tls{ssl::context::tls_server};
    // One event loop per serving thread, so that threads never contend for one queue; each
    // connection stays on the loop it was accepted onto. The acceptor lives on the first.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<std::unique_ptr<Inbox>> inboxes;  // one per loop
    std::size_t nextLoop = 0;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptRetry;
    std::optional<asio::steady_timer> trim;
    std::atomic<std::uint64_t> closed{0};
    std::uint64_t closedAtTrim = 0;
    std::vector<std::thread> threads;
    bool running = false;
    std::atomic<std::size_t> open{0};
    std::atomic<std::uint64_t> refused{0};
};

namespace {

// One client connection: the TLS handshake, then requests read and answered one at a time until
// the client closes, asks to close, breaks a limit or stays idle too long. Every step runs on the
// connection's event loop, one thread; the object lives as long as an operation of it is pending.
class Connection final : public HttpResumeTarget, public std::enable_shared_from_this<Connection> {
  public:
    Connection(HttpsServer::Impl& server, std::size_t loop, tcp::socket socket)
        : server_(server),
          loop_(loop),
          limits_(server.settings.limits),
          stream_(std::move(socket), server.tls),
          buffer_(limits_.maxHeaderBytes + kFirstReadBytes),
          hold_(stream_.get_executor()) {
        server_.open.fetch_add(1);
    }
    ~Connection() {
        server_.open.fetch_sub(1);
        server_.closed.fetch_add(1);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Run() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Handshake(); });
    }

    void Resume(std::unique_ptr<HttpWork> work) override {
        server_.Deliver(loop_, shared_from_this(), std::move(work));
    }

    // On the connection's loop: sends the answer of work it handed elsewhere.
    void Finish(std::unique_ptr<HttpWork> work) {
        Send(Made([&] { return work->Answer(); }));
    }

  private:
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

    void Handshake() {
        Lowest().expires_after(limits_.requestTimeout);
        stream_.async_handshake(ssl::stream_base::server,
                                [self = shared_from_this()](const ErrorCode& ec) {
                                    if (ec) {
                                        self->Dropped("TLS handshake", ec);
                                        return;
                                    }
                                    self->WaitForRequest();
                                });
    }

    // Idle until the next request's first bytes; a request already buffered (pipelined) starts
    // at once. An idle connection keeps no request buffers.
    void WaitForRequest() {
        if (buffer_.size() > 0) {
            ReadHeader();
            return;
        }
        buffer_.shrink_to_fit();
        Lowest().expires_after(limits_.idleTimeout);
        stream_.async_read_some(
            buffer_.prepare(kFirstReadBytes),
            [self = shared_from_this()](const ErrorCode& ec, std::size_t bytes) {
                if (ec) {
                    self->Dropped("idle connection", ec);
                    return;
                }
                self->buffer_.commit(bytes);
                self->ReadHeader();
            });
    }

    void ReadHeader() {
        deadline_ = Clock::now() + limits_.requestTimeout;
        parser_.emplace();
        ApplyLimits(*parser_, limits_);
        Lowest().expires_at(deadline_);
        bhttp::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(const ErrorCode& ec) {
        if (ec) {
            FailedRead(ec);
            return;
        }
        const auto& request = parser_->get();
        if (LengthRequired(*parser_)) {
            Refuse(411);
            return;
        }
        if (parser_->is_done()) {
            Dispatch();
            return;
        }
        if (beast::iequals(request[bhttp::field::expect], "100-continue")) {
            continue_.emplace(bhttp::status::continue_, request.version());
            Lowest().expires_at(deadline_);
            bhttp::async_write(stream_, *continue_,
                               [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                                   if (error) {
                                       self->Dropped("interim answer", error);
                                       return;
                                   }
                                   self->ReadBody();
                               });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        Lowest().expires_at(deadline_);
        bhttp::async_read(stream_, buffer_, *parser_,
                          [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
                              if (ec) {
                                  self->FailedRead(ec);
                                  return;
                              }
                              self->Dispatch();
                          });
    }

    void FailedRead(const ErrorCode& ec) {
        if (const int status = RefusalStatus(ec); status != 0) {
            Refuse(status);
        } else {
            Dropped("request", ec);
        }
    }

    void Dispatch() {
        const auto& message = parser_->get();
        keepAlive_ = message.keep_alive();
        head_ = message.method() == bhttp::verb::head;
        version_ = message.version();
        HttpRequest request = TakeRequest(*parser_);
        method_ = request.method;
        path_ = request.path;
        parser_.reset();

        HttpReply reply;
        try {
            reply = server_.handler.Handle(request);
        } catch (const std::exception&) {
            engine::log::Error(
                fmt::format("server: request {} failed with an exception", LoggedPath(path_)));
            reply = HttpReply::Now(server_.handler.Refusal(500));
        }
        if (reply.elsewhere) {
            reply.elsewhere(HttpResume(shared_from_this()));
            return;
        }
        if (!reply.later) {
            Send(std::move(reply.answer));
            return;
        }
        hold_.expires_after(reply.delay);
        hold_.async_wait([self = shared_from_this(), later = std::move(reply.later)](
                             const ErrorCode&) { self->Send(self->Made(later)); });
    }

    // The answer `make` gives, or the 500 refusal when it throws.
    template <typename Make>
    HttpAnswer Made(const Make& make) {
        try {
            return make();
        } catch (const std::exception&) {
            engine::log::Error(
                fmt::format("server: request {} failed with an exception", LoggedPath(path_)));
            return server_.handler.Refusal(500);
        }
    }

    // Answers what the transport cannot serve and closes the connection after the answer:
    // what follows in its input is not known to start a request.
    void Refuse(int status) {
        if (parser_) {
            const auto& request = parser_->get();
            method_ = std::string(request.method_string());
            path_ = DecodePath(request.target());
            version_ = request.version() == 10 ? 10 : 11;
            head_ = request.method() == bhttp::verb::head;
        }
        parser_.reset();
        keepAlive_ = false;
        Send(server_.handler.Refusal(status));
    }

    void Send(HttpAnswer answer) {
        response_.emplace();
        response_->version(version_);
        response_->result(static_cast<unsigned>(answer.status));
        response_->set(bhttp::field::content_type, answer.contentType);
        if (!answer.allow.empty()) {
            response_->set(bhttp::field::allow, answer.allow);
        }
        const std::size_t size = answer.body.size();
        response_->body() = std::move(answer.body);
        response_->keep_alive(keepAlive_);
        response_->prepare_payload();
        if (head_) {
            response_->body().clear();
            response_->content_length(size);
        }
        if (server_.settings.logRequests) {
            engine::log::Debug(fmt::format("server {} {} -> {}", method_.empty() ? "?" : method_,
                                           LoggedPath(path_), answer.status));
        }
        Lowest().expires_after(limits_.requestTimeout);
        bhttp::async_write(
            stream_, *response_,
            [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->OnWritten(ec); });
    }

    void OnWritten(const ErrorCode& ec) {
        if (ec) {
            Dropped("answer", ec);
            return;
        }
        const bool keepAlive = response_->keep_alive();
        response_.reset();
        continue_.reset();
        method_.clear();
        path_.clear();
        if (!keepAlive) {
            Linger();
            return;
        }
        WaitForRequest();
    }

    // Ends the connection after its last answer: no more is sent, and what still arrives is
    // dropped until the client closes or the linger time ends.
    void Linger() {
        ErrorCode ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        lingerBuffer_ = std::make_unique<char[]>(kLingerReadBytes);
        Lowest().expires_after(kLingerTime);
        Drain();
    }

    void Drain() {
        Lowest().async_read_some(asio::buffer(lingerBuffer_.get(), kLingerReadBytes),
                                 [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
                                     if (!ec) {
                                         self->Drain();
                                     }
                                 });
    }

    // The connection ends without an answer; only a time limit is worth a line.
    static void Dropped(std::string_view stage, const ErrorCode& ec) {
        if (ec == beast::error::timeout) {
            engine::log::Debug(
                fmt::format("server: closed a connection at its {} time limit", stage));
        }
    }

    HttpsServer::Impl& server_;
    const std::size_t loop_;  // index of the loop it lives on
    const HttpLimits& limits_;
    beast::ssl_stream<beast::tcp_stream> stream_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<bhttp::response<bhttp::empty_body>> continue_;
    std::optional<bhttp::response<bhttp::string_body>> response_;
    asio::steady_timer hold_;
    std::unique_ptr<char[]> lingerBuffer_;
    Clock::time_point deadline_{};
    std::string method_;
    std::string path_;
    unsigned version_ = 11;
    bool keepAlive_ = true;
    bool head_ = false;
};

}  // namespace

void HttpsServer::Impl::Deliver(std::size_t loop, std::shared_ptr<Connection> connection,
                                std::unique_ptr<HttpWork> work) {
    Inbox& inbox = *inboxes[loop];
    bool first = false;
    {
        std::lock_guard lock(inbox.mutex);
        first = inbox.arrived.empty();
        inbox.arrived.emplace_back(std::move(connection), std::move(work));
    }
    if (first) {
        asio::post(*loops[loop], [this, loop] { Drain(loop); });
    }
}

void HttpsServer::Impl::Drain(std::size_t loop) {
    Inbox& inbox = *inboxes[loop];
    {
        std::lock_guard lock(inbox.mutex);
        std::swap(inbox.arrived, inbox.draining);
    }
    for (auto& [connection, work] : inbox.draining) {
        connection->Finish(std::move(work));
    }
    inbox.draining.clear();
}

void HttpsServer::Impl::Accept() {
    const std::size_t index = nextLoop;
    asio::io_context& loop = *loops[index];
    nextLoop = (nextLoop + 1) % loops.size();
    acceptor->async_accept(loop, [this, index](const ErrorCode& ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) {
            return;
        }
        if (ec) {
            engine::log::Warn(
                fmt::format("server: accepting a connection failed: {}", ec.message()));
            acceptRetry->expires_after(kAcceptRetry);
            acceptRetry->async_wait([this](const ErrorCode& error) {
                if (!error) {
                    Accept();
                }
            });
            return;
        }
        ErrorCode ignored;
        if (open.load() >= settings.limits.maxConnections) {
            const std::uint64_t count = refused.fetch_add(1) + 1;
            if (count % kRefusalLogEvery == 1) {
                engine::log::Warn(fmt::format(
                    "server: {} connections open, refusing new ones ({} refused so far)",
                    settings.limits.maxConnections, count));
            }
            socket.close(ignored);
        } else {
            // Small answers on a kept-alive connection must not wait for the peer's delayed ACK.
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Connection>(*this, index, std::move(socket))->Run();
        }
        Accept();
    });
}

void HttpsServer::Impl::TrimLater() {
    trim->expires_after(kTrimInterval);
    trim->async_wait([this](const ErrorCode& ec) {
        if (ec) {
            return;
        }
        const std::uint64_t now = closed.load();
        if (now != closedAtTrim) {
            closedAtTrim = now;
            malloc_trim(0);
        }
        TrimLater();
    });
}

HttpsServer::HttpsServer(PassKey, HttpsSettings settings, HttpHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(settings), handler)) {}

HttpsServer::~HttpsServer() {
    Stop();
}

std::unique_ptr<HttpsServer> HttpsServer::Create(HttpsSettings settings, HttpHandler& handler,
                                                 std::string& error) {
    const std::string cert = settings.certFile.string();
    const std::string key = settings.keyFile.string();
    auto server = std::make_unique<HttpsServer>(PassKey{}, std::move(settings), handler);
    ssl::context& tls = server->impl_->tls;
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                    ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                    ssl::context::single_dh_use);
    // An idle connection gives its TLS record buffers back.
    SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    ErrorCode ec;
    tls.use_certificate_chain_file(cert, ec);
    if (!ec) {
        tls.use_private_key_file(key, ssl::context::pem, ec);
    }
    if (ec || SSL_CTX_check_private_key(tls.native_handle()) != 1) {
        error = "the certificate " + cert + " or its key " + key + " cannot be used";
        return nullptr;
    }
    return server;
}

unsigned HttpsServer::Threads() const {
    return impl_->settings.threads;
}

std::size_t HttpsServer::OpenConnections() const {
    return impl_->open.load();
}

std::uint64_t HttpsServer::RefusedConnections() const {
    return impl_->refused.load();
}

bool HttpsServer::Start(std::string& error) {
    Impl& s = *impl_;
    if (s.running) {
        return true;
    }
    for (unsigned i = 0; i < s.settings.threads; ++i) {
        s.loops.push_back(std::make_unique<asio::io_context>(1));
        s.inboxes.push_back(std::make_unique<Inbox>());
    }
    asio::io_context& first = *s.loops.front();
    const std::string where =
        "cannot listen on " + s.settings.listen + " port " + std::to_string(s.settings.port);
    ErrorCode ec;
    tcp::resolver resolver(first);
    const auto endpoints =
        resolver.resolve(s.settings.listen, std::to_string(s.settings.port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec) {
        error = where + ": " + ec.message();
        s.loops.clear();
        s.inboxes.clear();
        return false;
    }
    for (const auto& entry : endpoints) {
        tcp::acceptor acceptor(first);
        if (acceptor.open(entry.endpoint().protocol(), ec) ||
            acceptor.set_option(asio::socket_base::reuse_address(true), ec) ||
            acceptor.bind(entry.endpoint(), ec) ||
            acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
            continue;
        }
        s.acceptor.emplace(std::move(acceptor));
        break;
    }
    if (!s.acceptor) {
        error = where + (ec ? ": " + ec.message() : std::string());
        s.loops.clear();
        s.inboxes.clear();
        return false;
    }
    port_ = s.acceptor->local_endpoint().port();
    s.acceptRetry.emplace(first);
    s.trim.emplace(first);
    s.Accept();
    s.TrimLater();
    for (const auto& loop : s.loops) {
        s.threads.emplace_back([&io = *loop] {
            // Runs until Stop, also while no connection is open.
            auto work = asio::make_work_guard(io);
            // A handler that throws loses its connection, not the server.
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (const std::exception& e) {
                    engine::log::Error(fmt::format("server: a connection failed: {}", e.what()));
                }
            }
        });
    }
    s.running = true;
    return true;
}

void HttpsServer::Stop() {
    Impl& s = *impl_;
    if (!s.running) {
        return;
    }
    s.running = false;
    for (const auto& loop : s.loops) {
        loop->stop();
    }
    for (std::thread& thread : s.threads) {
        thread.join();
    }
    s.threads.clear();
    s.acceptRetry.reset();
    s.trim.reset();
    s.acceptor.reset();
    // Connections still in an inbox end while their loop exists.
    for (const auto& inbox : s.inboxes) {
        inbox->arrived.clear();
        inbox->draining.clear();
    }
    // Destroys every connection still open along with its pending operations.
    s.loops.clear();
    s.inboxes.clear();
}

}  // namespace server::http
