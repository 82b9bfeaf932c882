#include "server/core/game_server.hpp"

#include <httplib.h>
#include <spdlog/fmt/fmt.h>

#include <csignal>
#include <system_error>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "server/core/certificate.hpp"

namespace server {
namespace {

constexpr std::size_t kMaxLoggedPath = 160;

std::string LoggedPath(const std::string& path) {
    return path.size() <= kMaxLoggedPath ? path : path.substr(0, kMaxLoggedPath) + "...";
}

// All cookie headers of a request joined as one list; the header name is case-insensitive.
std::string CookieHeader(const httplib::Request& request) {
    std::string joined;
    const std::size_t count = request.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < count; ++i) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += request.get_header_value("Cookie", i);
    }
    return joined;
}

std::int32_t CodeForStatus(int status) {
    switch (status) {
        case 400:
            return kNotJson;
        case 404:
            return kUnknownPath;
        case 405:
            return kBadMethod;
        case 413:
            return kBodyTooLarge;
        default:
            return kInternal;
    }
}

const char* MessageForStatus(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "unknown path";
        case 405:
            return "method not allowed";
        case 413:
            return "body too large";
        default:
            return "request failed";
    }
}

constexpr const char* kJson = "application/json;charset=utf-8";

}  // namespace

std::unique_ptr<GameServer> GameServer::Create(ServerOptions options, std::string& error) {
    if (options.dataDir.empty()) {
        error = "no data folder";
        return nullptr;
    }
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--cert and --key go together";
        return nullptr;
    }
    if (const auto made = engine::paths::EnsurePrivateDir(options.dataDir); !made) {
        error = "data folder " + options.dataDir.string() + ": " + made.error;
        return nullptr;
    }
    auto store = Store::Open(options.dataDir / "server.sqlite3", error);
    if (!store) {
        return nullptr;
    }
    CertificateFiles files{options.certFile, options.keyFile};
    if (files.cert.empty() &&
        !EnsureSelfSignedCertificate(options.dataDir, engine::Clock::Instance().NowUtcSeconds(),
                                     files, error)) {
        return nullptr;
    }
    auto server = std::make_unique<GameServer>(PassKey{}, std::move(options), std::move(store),
                                               files.cert, files.key);
    if (!server->http_->is_valid()) {
        error = "the certificate " + server->certFile_.string() + " or its key " +
                server->keyFile_.string() + " cannot be used";
        return nullptr;
    }
    server->Install();
    return server;
}

GameServer::GameServer(PassKey, ServerOptions options, std::unique_ptr<Store> store,
                       std::filesystem::path certFile, std::filesystem::path keyFile)
    : options_(std::move(options)),
      store_(std::move(store)),
      api_(*store_),
      faults_(options_.fault),
      certFile_(std::move(certFile)),
      keyFile_(std::move(keyFile)),
      http_(std::make_unique<httplib::SSLServer>(certFile_.c_str(), keyFile_.c_str())) {}

GameServer::~GameServer() {
    Stop();
}

void GameServer::Install() {
    httplib::SSLServer& http = *http_;
    http.set_payload_max_length(options_.maxBodyBytes);
    // One client connection serves a whole session of requests.
    http.set_keep_alive_max_count(1000000);
    http.set_keep_alive_timeout(2);
    // Small answers on a kept-alive connection must not wait for the peer's delayed ACK.
    http.set_tcp_nodelay(true);
    http.set_read_timeout(5);
    http.set_write_timeout(5);

    http.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        engine::log::Debug(fmt::format("server {} {} -> {}", request.method,
                                       LoggedPath(request.path), response.status));
    });

    http.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        requests_.fetch_add(1);
        switch (faults_.Next()) {
            case FaultMode::Status500:
                response.status = 500;
                response.set_content(Api::ErrorEnvelope(kInjectedFault, "injected fault"), kJson);
                return;
            case FaultMode::Garbage:
                response.status = 200;
                response.set_content("<html>injected fault: not JSON</html>", "text/html");
                return;
            case FaultMode::Timeout:
                Hold(options_.faultHold);
                break;
            case FaultMode::Slow:
                Hold(options_.slowDelay);
                break;
            case FaultMode::None:
                break;
        }
        ApiResponse answer = api_.Handle(request.path, CookieHeader(request), request.body);
        response.status = answer.status;
        response.set_content(std::move(answer.body), kJson);
    });

    http.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        requests_.fetch_add(1);
        if (Api::IsKnownPath(request.path)) {
            response.status = 405;
            response.set_header("Allow", "POST");
            response.set_content(Api::ErrorEnvelope(kBadMethod, "use POST"), kJson);
            return;
        }
        response.status = 404;
        response.set_content(Api::ErrorEnvelope(kUnknownPath, "unknown path"), kJson);
    });

    // Answers the library makes itself (too large, unparsable request, other methods) carry the
    // envelope too; answers of the handlers above already have their body.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                   httplib::Response& response) {
        if (!response.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        response.set_content(
            Api::ErrorEnvelope(CodeForStatus(response.status), MessageForStatus(response.status)),
            kJson);
        return httplib::Server::HandlerResponse::Handled;
    }));

    http.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
            engine::log::Error(fmt::format("server: request {} failed with an exception",
                                           LoggedPath(request.path)));
            response.status = 500;
            response.set_content(Api::ErrorEnvelope(kInternal, "internal error"), kJson);
        });
}

bool GameServer::Start(std::string& error) {
    // A client that gives up closes its socket; writing the late answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.listen);
    } else {
        port_ = http_->bind_to_port(options_.listen, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        error = "cannot listen on " + options_.listen + " port " + std::to_string(options_.port);
        port_ = 0;
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Stop must find the accept loop running, or it would have nothing to end.
    while (!http_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (options_.fault.mode != FaultMode::None) {
        engine::log::Warn(fmt::format("server: injecting fault {} on every {}. request",
                                      FaultModeName(options_.fault.mode), options_.fault.every));
    }
    return true;
}

void GameServer::Hold(std::chrono::milliseconds duration) {
    std::unique_lock lock(holdMutex_);
    holdWake_.wait_for(lock, duration, [this] { return stopping_; });
}

void GameServer::Stop() {
    {
        const std::lock_guard lock(holdMutex_);
        stopping_ = true;
    }
    holdWake_.notify_all();
    if (http_) {
        http_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace server
