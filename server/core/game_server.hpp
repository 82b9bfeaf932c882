#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/core/api.hpp"
#include "server/core/content.hpp"
#include "server/core/fault.hpp"
#include "server/core/store.hpp"
#include "server/core/store_queue.hpp"
#include "server/http/https_server.hpp"

namespace server {

struct ServerOptions {
    std::string listen = "127.0.0.1";
    int port = 8443;  // 0: an ephemeral port, see GameServer::Port
    std::filesystem::path dataDir;
    // The store: empty for the SQLite file server.sqlite3 in the data folder, or a PostgreSQL
    // URL ("postgresql://..."), which any number of server processes may share.
    std::string database;
    // Both or neither: the server's certificate and key; neither makes (or reuses) a
    // self-signed pair in the data folder.
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
    FaultPlan fault;
    // Threads that serve every connection; 0: one per hardware thread.
    unsigned threads = 0;
    // Connections to a PostgreSQL store at most, each with a thread of the store queue that
    // waits on it; 0: as many as serving threads. The SQLite store has one.
    unsigned storeConnections = 0;
    http::HttpLimits limits;
    // Each request as a debug line; the program turns it on with --verbose only, since a line
    // per request costs a busy server a good share of its time.
    bool logRequests = true;
    // How long the "timeout" fault holds a request: beyond the clients' 30-second limit.
    std::chrono::milliseconds faultHold{35000};
    std::chrono::milliseconds slowDelay{2000};
    // The remote-configuration document and the bonus configuration's figures.
    ApiSettings api;
    // The remote pictures and the resource information naming them (see ServedContent); empty:
    // the build tree's baked content. A folder that cannot be read leaves the answer without
    // pictures, with a warning.
    std::filesystem::path contentDir;
    // What is put before each picture's file name in the resource information; empty: this
    // server's own picture path, "https://<listen address>:<port>/wumble/pictures/".
    std::string contentUrl;
};

// The game server: the HTTPS transport in front of Api and its store. Every
// endpoint takes POST; another method on a known path is answered 405, any method on an unknown
// path 404. The served pictures are answered to GET under /wumble/pictures/ (image/png); a name
// the content does not hold is answered 404, another method 405. Faults apply to both. Each request
// is logged by method, path and status only; cookies and bodies never.
// A request is read and its body checked on a serving thread; its store work goes to the store
// queue's threads, which group what arrives together into one transaction, and its answer is
// sent by the serving thread once that transaction committed.
class GameServer : private http::HttpHandler {
  public:
    // Prepares the data folder (mode 0700), the store (migrated to the newest schema) and the
    // certificate. Nothing and an error
    // text when one of them fails.
    static std::unique_ptr<GameServer> Create(ServerOptions options, std::string& error);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and starts serving on the pool of threads. False with `error` set when the address
    // cannot be bound.
    bool Start(std::string& error);
    // Stops serving: closes connections (a request held by a fault is dropped unanswered) and
    // joins the threads. Idempotent.
    void Stop();

    [[nodiscard]] int Port() const { return http_->Port(); }
    [[nodiscard]] const std::string& ListenAddress() const { return options_.listen; }
    [[nodiscard]] const std::filesystem::path& CertificateFile() const { return certFile_; }
    [[nodiscard]] std::uint64_t RequestCount() const { return requests_.load(); }
    [[nodiscard]] Store& GetStore() { return *store_; }
    [[nodiscard]] const http::HttpsServer& Transport() const { return *http_; }

    struct PassKey {
      private:
        PassKey() = default;
        friend class GameServer;
    };
    GameServer(PassKey, ServerOptions options, std::unique_ptr<Store> store,
               std::filesystem::path certFile, std::filesystem::path keyFile);

  private:
    http::HttpReply Handle(http::HttpRequest& request) override;
    http::HttpAnswer Refusal(int status) override;
    http::HttpAnswer Answer(const http::HttpRequest& request);
    http::HttpAnswer Picture(const http::HttpRequest& request) const;
    // The resource information with this server's picture address (`port` as bound).
    void PublishResourceInfo(int port);

    ServerOptions options_;
    std::unique_ptr<Store> store_;
    Api api_;
    // Stopped before the transport, so that every queued request is answered first.
    std::unique_ptr<StoreQueue> queue_;
    FaultInjector faults_;
    ServedContent content_;
    std::filesystem::path certFile_;
    std::filesystem::path keyFile_;
    std::atomic<std::uint64_t> requests_{0};
    // Last: stopped and gone before what its handler uses.
    std::unique_ptr<http::HttpsServer> http_;
};

}  // namespace server
