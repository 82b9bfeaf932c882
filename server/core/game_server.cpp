/*
 * Assembles the store, certificate, pictures and HTTPS transport into one server and answers its
 * requests. Create prepares the parts in order and gives up at the first required one that fails;
 * Start then binds and serves. Handle checks the method, lets the fault injector step in, and then
 * serves a picture or begins an ApiCall. A call that needs the store travels as a RequestJob
 * through the store queue and comes back to its serving thread, where the answer is made. The
 * destructor calls Stop, so no thread is left working on members that are going away.
 */
#include "server/core/game_server.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <csignal>
#include <thread>
#include <utility>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "server/core/certificate.hpp"

namespace server {
namespace {

// Pairs with MessageForStatus to fill the envelope in Refusal. A status not listed here becomes
// kInternal with "request failed", so a newly used status needs a case in both functions.
std::int32_t CodeForStatus(int status) {
    switch (status) {
        case 400:
            return kNotJson;
        case 404:
            return kUnknownPath;
        case 405:
            return kBadMethod;
        case 411:
            return kLengthRequired;
        case 413:
            return kBodyTooLarge;
        case 431:
            return kHeaderTooLarge;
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
        case 411:
            return "length required";
        case 413:
            return "body too large";
        case 431:
            return "header too large";
        default:
            return "request failed";
    }
}

// Leaves contentType and allow at HttpAnswer's defaults; callers that need an Allow value set it
// on the result.
http::HttpAnswer JsonAnswer(int status, std::string body) {
    http::HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

// A request's store work on the store queue. Once its group committed it goes back to its
// connection's serving thread, which makes and sends the answer and destroys it: the queue's
// thread allocates and frees nothing of it.
class RequestJob final : public StoreJob, public http::HttpWork {
  public:
    RequestJob(ApiCall call, http::HttpResume resume)
        : call_(std::move(call)), resume_(std::move(resume)) {}

    void Run() override { call_.Run(); }
    void Done(std::unique_ptr<StoreJob> self, bool stored) override {
        stored_ = stored;
        // Copied to a local because the next line gives this job away: the serving thread may
        // destroy it, resume_ included, before the call returns.
        const http::HttpResume resume = resume_;
        // StoreJob and HttpWork are unrelated bases, so the pointer goes down to RequestJob before
        // it becomes an HttpWork. Ownership moves with it, and no member may be touched
        // afterwards.
        resume(std::unique_ptr<http::HttpWork>(static_cast<RequestJob*>(self.release())));
    }
    http::HttpAnswer Answer() override {
        // `stored_` tells the call whether its group was committed, so the answer can only be made
        // after Done.
        ApiResponse answer = call_.Finish(stored_);
        return JsonAnswer(answer.status, std::move(answer.body));
    }

  private:
    ApiCall call_;
    http::HttpResume resume_;
    bool stored_ = false;
};

// An explicit count wins, then the number of serving threads, then the hardware's. With
// storeConnections 0 and threads 8 the result is 8. hardware_concurrency may return 0 when it
// cannot tell, hence the minimum of 1.
unsigned StoreConnections(const ServerOptions& options) {
    if (options.storeConnections != 0) {
        return options.storeConnections;
    }
    return options.threads != 0 ? options.threads
                                : std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::unique_ptr<GameServer> GameServer::Create(ServerOptions options, std::string& error) {
    if (options.dataDir.empty()) {
        error = "no data folder";
        return nullptr;
    }
    // True when exactly one of the two is set. Past this check, looking at the certificate alone
    // tells whether a pair was given.
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--cert and --key go together";
        return nullptr;
    }
    if (const auto made = engine::paths::EnsurePrivateDir(options.dataDir); !made) {
        error = "data folder " + options.dataDir.string() + ": " + made.error;
        return nullptr;
    }
    if (!options.database.empty() && !Store::IsPostgresUrl(options.database)) {
        error = "--db takes a postgresql:// URL";
        return nullptr;
    }
    auto store = options.database.empty()
                     ? Store::Open(options.dataDir / "server.sqlite3", error)
                     : Store::OpenPostgres(options.database, error, StoreConnections(options));
    if (!store) {
        return nullptr;
    }
    CertificateFiles files{options.certFile, options.keyFile};
    if (files.cert.empty() &&
        !EnsureSelfSignedCertificate(options.dataDir, engine::Clock::Instance().NowUtcSeconds(),
                                     files, error)) {
        return nullptr;
    }
    const std::filesystem::path contentDir =
        options.contentDir.empty() ? BuiltContentFolder() : options.contentDir;
    // Kept apart from `error`, since missing pictures do not make Create fail.
    std::string contentError;
    auto content = LoadServedContent(contentDir, contentError);
    if (!content) {
        engine::log::Warn("server: no remote pictures are served: " + contentError);
    }
    // `options` is moved from here on, so the settings below read server->options_ instead.
    auto server = std::make_unique<GameServer>(PassKey{}, std::move(options), std::move(store),
                                               files.cert, files.key);
    if (content) {
        server->content_ = std::move(*content);
    }
    http::HttpsSettings settings;
    settings.listen = server->options_.listen;
    settings.port = server->options_.port;
    settings.certFile = server->certFile_;
    settings.keyFile = server->keyFile_;
    settings.threads = server->options_.threads;
    settings.limits = server->options_.limits;
    settings.logRequests = server->options_.logRequests;
    // The transport keeps calling back into *server, which is why the object is on the heap first
    // and its address stays the same when the pointer is returned.
    server->http_ = http::HttpsServer::Create(std::move(settings), *server, error);
    if (!server->http_) {
        return nullptr;
    }
    return server;
}

// Members are initialized in the order the class declares them: api_ and queue_ take *store_, and
// api_ and faults_ read options_, so those two must stay declared first.
GameServer::GameServer(PassKey, ServerOptions options, std::unique_ptr<Store> store,
                       std::filesystem::path certFile, std::filesystem::path keyFile)
    : options_(std::move(options)),
      store_(std::move(store)),
      api_(*store_, options_.api),
      queue_(std::make_unique<StoreQueue>(*store_)),
      faults_(options_.fault),
      certFile_(std::move(certFile)),
      keyFile_(std::move(keyFile)) {}

GameServer::~GameServer() {
    Stop();
}

// Counts each request that gets here, including those refused for their method; what the transport
// turns down through Refusal is not counted.
http::HttpReply GameServer::Handle(http::HttpRequest& request) {
    requests_.fetch_add(1);
    const bool picture = Api::NormalizePath(request.path).starts_with(kPicturePath);
    if (picture && request.method != "GET") {
        http::HttpAnswer answer = JsonAnswer(405, Api::ErrorEnvelope(kBadMethod, "use GET"));
        answer.allow = "GET";
        return http::HttpReply::Now(std::move(answer));
    }
    // Only other methods are settled here. A POST to an unknown path goes on, so it can draw a
    // fault and otherwise gets its answer from api_.
    if (!picture && request.method != "POST") {
        if (Api::IsKnownPath(request.path)) {
            http::HttpAnswer answer = JsonAnswer(405, Api::ErrorEnvelope(kBadMethod, "use POST"));
            answer.allow = "POST";
            return http::HttpReply::Now(std::move(answer));
        }
        return http::HttpReply::Now(
            JsonAnswer(404, Api::ErrorEnvelope(kUnknownPath, "unknown path")));
    }
    // Reached only after the method checks, so a request refused above does not use up a turn:
    // with a fault on every 3rd, two POSTs, a refused GET and a POST put the fault on the last
    // one.
    switch (faults_.Next()) {
        case FaultMode::Status500:
            return http::HttpReply::Now(
                JsonAnswer(500, Api::ErrorEnvelope(kInjectedFault, "injected fault")));
        case FaultMode::Garbage: {
            http::HttpAnswer answer;
            answer.body = "<html>injected fault: not JSON</html>";
            answer.contentType = "text/html";
            return http::HttpReply::Now(std::move(answer));
        }
        case FaultMode::Timeout:
        case FaultMode::Slow: {
            // The held request's store calls run on the serving thread: fault modes are for
            // tests of the client, not for load.
            const auto hold =
                options_.fault.mode == FaultMode::Timeout ? options_.faultHold : options_.slowDelay;
            // The request is moved into the closure because the answer is made after Handle has
            // returned. With the default options that is 35 seconds later for Timeout and 2 for
            // Slow.
            return http::HttpReply::After(hold, [this, picture, held = std::move(request)] {
                return picture ? Picture(held) : Answer(held);
            });
        }
        case FaultMode::None:
            break;
    }
    if (picture) {
        return http::HttpReply::Now(Picture(request));
    }
    ApiCall call = api_.Begin(request.path, request.cookie, request.body);
    // A call that needs no store is finished on the serving thread at once, without waiting for a
    // group to commit.
    if (!call.NeedsStore()) {
        ApiResponse answer = call.Finish();
        return http::HttpReply::Now(JsonAnswer(answer.status, std::move(answer.body)));
    }
    // `mutable` lets the call be moved out of the closure into the job, so the closure is good for
    // one run only.
    return http::HttpReply::Elsewhere(
        [this, call = std::move(call)](http::HttpResume resume) mutable {
            queue_->Submit(std::make_unique<RequestJob>(std::move(call), std::move(resume)));
        });
}

// Expects a path that Handle matched against kPicturePath; on a shorter one substr would throw.
// content_ is filled in Create and only read afterwards, so serving threads share it without a
// lock.
http::HttpAnswer GameServer::Picture(const http::HttpRequest& request) const {
    const std::string_view name = Api::NormalizePath(request.path).substr(kPicturePath.size());
    // Only names read at start exist: no path, link or other file can be reached from here.
    const auto it = IsPictureName(name) ? content_.pictures.find(name) : content_.pictures.end();
    if (it == content_.pictures.end()) {
        return JsonAnswer(404, Api::ErrorEnvelope(kUnknownPath, "no such picture"));
    }
    http::HttpAnswer answer;
    answer.body = it->second;
    answer.contentType = "image/png";
    return answer;
}

// A configured contentUrl is used as it stands and `port` is then ignored.
void GameServer::PublishResourceInfo(int port) {
    std::string base = options_.contentUrl;
    if (base.empty()) {
        // A wildcard address is no address to fetch from; this machine is.
        std::string host = options_.listen;
        if (host == "0.0.0.0" || host.empty()) {
            host = "127.0.0.1";
        } else if (host == "::") {
            host = "::1";
        }
        if (host.find(':') != std::string::npos) {
            host = "[" + host + "]";
        }
        base = "https://" + host + ":" + std::to_string(port) + "/" + std::string(kPicturePath);
    }
    api_.SetResourceInfo(ResourceInfoAt(content_.resourceInfo, base));
}

// Does the whole call, store work included, on the calling thread and past the queue; Handle uses
// it only for requests held by a fault.
http::HttpAnswer GameServer::Answer(const http::HttpRequest& request) {
    ApiResponse answer = api_.Handle(request.path, request.cookie, request.body);
    return JsonAnswer(answer.status, std::move(answer.body));
}

http::HttpAnswer GameServer::Refusal(int status) {
    return JsonAnswer(status, Api::ErrorEnvelope(CodeForStatus(status), MessageForStatus(status)));
}

bool GameServer::Start(std::string& error) {
    // A client that gives up closes its socket; writing the late answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Published before serving where the port is known, and again with the port as bound.
    if (!content_.resourceInfo.empty() && options_.port != 0) {
        PublishResourceInfo(options_.port);
    }
    if (!http_->Start(error)) {
        return false;
    }
    if (!content_.resourceInfo.empty()) {
        PublishResourceInfo(http_->Port());
    }
    if (options_.fault.mode != FaultMode::None) {
        engine::log::Warn(fmt::format("server: injecting fault {} on every {}. request",
                                      FaultModeName(options_.fault.mode), options_.fault.every));
    }
    return true;
}

// Runs again from the destructor after an explicit call, so both parts must accept a second Stop.
// http_ is null when Create failed to make the transport and the half-built server is destroyed.
void GameServer::Stop() {
    queue_->Stop();
    if (http_) {
        http_->Stop();
    }
}

}  // namespace server
