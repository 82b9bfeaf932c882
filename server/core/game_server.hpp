#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/core/api.hpp"
#include "server/core/fault.hpp"
#include "server/core/store.hpp"

namespace httplib {
class SSLServer;
}

namespace server {

struct ServerOptions {
    std::string listen = "127.0.0.1";
    int port = 8443;  // 0: an ephemeral port, see GameServer::Port
    std::filesystem::path dataDir;
    // Both or neither: the server's certificate and key; neither makes (or reuses) a
    // self-signed pair in the data folder.
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
    FaultPlan fault;
    std::size_t maxBodyBytes = 1u << 20;
    // How long the "timeout" fault holds a request: beyond the clients' 30-second limit.
    std::chrono::milliseconds faultHold{35000};
    std::chrono::milliseconds slowDelay{2000};
};

// The game server: HTTPS (cpp-httplib over OpenSSL) in front of Api and the store in the data
// folder. Each request is logged by method, path and status only; cookies and bodies never.
class GameServer {
  public:
    // Prepares the data folder (mode 0700), the store and the certificate. Nothing and an error
    // text when one of them fails.
    static std::unique_ptr<GameServer> Create(ServerOptions options, std::string& error);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and starts serving on a background thread. False with `error` set when the address
    // cannot be bound.
    bool Start(std::string& error);
    // Stops serving: wakes requests held by a fault, closes connections, joins the thread.
    void Stop();

    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] const std::string& ListenAddress() const { return options_.listen; }
    [[nodiscard]] const std::filesystem::path& CertificateFile() const { return certFile_; }
    [[nodiscard]] std::uint64_t RequestCount() const { return requests_.load(); }
    [[nodiscard]] Store& GetStore() { return *store_; }

    struct PassKey {
      private:
        PassKey() = default;
        friend class GameServer;
    };
    GameServer(PassKey, ServerOptions options, std::unique_ptr<Store> store,
               std::filesystem::path certFile, std::filesystem::path keyFile);

  private:
    void Install();
    // Waits up to `duration`, ending early when the server stops.
    void Hold(std::chrono::milliseconds duration);

    ServerOptions options_;
    std::unique_ptr<Store> store_;
    Api api_;
    FaultInjector faults_;
    std::filesystem::path certFile_;
    std::filesystem::path keyFile_;
    std::unique_ptr<httplib::SSLServer> http_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<std::uint64_t> requests_{0};
    std::mutex holdMutex_;
    std::condition_variable holdWake_;
    bool stopping_ = false;
};

}  // namespace server
