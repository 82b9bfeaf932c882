#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace server::http {

// What the transport lets one connection and one request cost. Beyond each limit the request is
// refused with the status named, or the connection closed, and the server goes on serving.
struct HttpLimits {
    // Request line and header fields together; more is refused with 431.
    std::size_t maxHeaderBytes = 16u << 10;
    // The body, sized by Content-Length or chunked; more is refused with 413 (a Content-Length
    // beyond it at once, before any of the body is read).
    std::size_t maxBodyBytes = 1u << 20;
    // From the first byte of a request (or the start of the TLS handshake) to its last byte,
    // and again for writing its answer. A slower peer has its connection closed.
    std::chrono::milliseconds requestTimeout{10000};
    // How long a kept-alive connection may wait for its next request before it is closed.
    std::chrono::milliseconds idleTimeout{30000};
    // Open connections at once; a connection beyond them is closed as soon as it is accepted.
    std::size_t maxConnections = 10000;
};

struct HttpsSettings {
    std::string listen = "127.0.0.1";
    int port = 8443;                 // 0: an ephemeral port, see HttpsServer::Port
    std::filesystem::path certFile;  // PEM certificate chain
    std::filesystem::path keyFile;   // PEM private key of certFile
    // Threads that serve every connection; 0: one per hardware thread.
    unsigned threads = 0;
    HttpLimits limits;
    // Each answered request as a debug line (method, path, status).
    bool logRequests = true;
};

// One complete request as the handler sees it.
struct HttpRequest {
    std::string method;  // as sent: "POST", "GET", ...
    // The request target up to its query, percent escapes decoded; leading slashes kept.
    std::string path;
    // Every Cookie header of the request, in order, joined by "; ". Values stay as sent.
    std::string cookie;
    std::string body;
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json;charset=utf-8";
    std::string allow;  // the Allow header, sent when not empty
};

// A request's work handed elsewhere (HttpReply::Elsewhere), given back to the transport through
// its HttpResume when done: the transport asks it for the answer on the connection's own thread,
// and destroys it there, so that what the work allocated on its way is freed where it began.
class HttpWork {
  public:
    virtual ~HttpWork() = default;
    virtual HttpAnswer Answer() = 0;
};

// Where a connection takes back the work it handed elsewhere.
class HttpResumeTarget {
  public:
    virtual ~HttpResumeTarget() = default;
    virtual void Resume(std::unique_ptr<HttpWork> work) = 0;
};

// Gives a request's finished work back to its connection, which sends its answer. Called once,
// from any thread; it keeps the connection alive until then.
class HttpResume {
  public:
    explicit HttpResume(std::shared_ptr<HttpResumeTarget> target) : target_(std::move(target)) {}
    void operator()(std::unique_ptr<HttpWork> work) const { target_->Resume(std::move(work)); }

  private:
    std::shared_ptr<HttpResumeTarget> target_;
};

// What a handler makes of a request: its answer now, a wait after which `later` makes it, or
// work handed to other threads (`elsewhere`), which ends by giving an HttpWork to the HttpResume
// it is given.
// While a request waits the connection reads nothing more, so its answers stay in order.
struct HttpReply {
    HttpAnswer answer;
    std::chrono::milliseconds delay{0};
    std::function<HttpAnswer()> later;
    std::function<void(HttpResume)> elsewhere;

    static HttpReply Now(HttpAnswer answer) { return HttpReply{std::move(answer), {}, {}, {}}; }
    static HttpReply After(std::chrono::milliseconds delay, std::function<HttpAnswer()> later) {
        return HttpReply{{}, delay, std::move(later), {}};
    }
    static HttpReply Elsewhere(std::function<void(HttpResume)> start) {
        return HttpReply{{}, {}, {}, std::move(start)};
    }
};

// The application behind the transport. Called on the serving threads, any number of calls at
// once. A call must not wait (for a store, for other requests): each serving thread serves many
// connections, and a wait holds them all; work that waits goes elsewhere (HttpReply::Elsewhere).
class HttpHandler {
  public:
    virtual ~HttpHandler() = default;
    virtual HttpReply Handle(HttpRequest& request) = 0;
    // The answer to a request the transport refuses itself: 400 (unreadable), 411 (a POST
    // without a length), 413 (body too large) or 431 (header too large).
    virtual HttpAnswer Refusal(int status) = 0;
};

// HTTPS/1.1 over OpenSSL on Boost.Beast: one acceptor and a fixed pool of threads serve every
// connection, each of which costs memory only. Connections are kept alive unless the client asks
// otherwise; requests on one connection are answered in order. Each answered request is logged
// at debug level by method, path (without its query) and status when the settings ask for it;
// cookies and bodies never.
class HttpsServer {
  public:
    // Loads the certificate and checks the key against it. Nothing and an error text when either
    // cannot be used.
    static std::unique_ptr<HttpsServer> Create(HttpsSettings settings, HttpHandler& handler,
                                               std::string& error);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Binds and starts the serving threads. False with `error` set when the address cannot be
    // bound.
    bool Start(std::string& error);
    // Stops accepting, closes every connection (a held request is dropped unanswered) and joins
    // the threads. Idempotent.
    void Stop();

    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] unsigned Threads() const;
    [[nodiscard]] std::size_t OpenConnections() const;
    // Connections closed at once because maxConnections were open.
    [[nodiscard]] std::uint64_t RefusedConnections() const;

    class Impl;
    struct PassKey {
      private:
        PassKey() = default;
        friend class HttpsServer;
    };
    HttpsServer(PassKey, HttpsSettings settings, HttpHandler& handler);

  private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace server::http
