#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/core/game_server.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble::test {

// The game server started on an ephemeral port of 127.0.0.1, for tests and benchmarks that talk
// to it over TLS: clients trust its self-signed certificate through their CA setting (CaFile).
// Its data folder is the one `options` names, kept so that a later server can reopen it, or else
// a "data" folder inside a temporary folder removed with this object. The listen address and
// port of `options` are replaced. When the server cannot be made or started, Ok() is false and
// Error() says why; the other members need Ok().
class LoopbackServer {
  public:
    explicit LoopbackServer(server::ServerOptions options = {});
    // Stops the server before its data folder goes.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] bool Ok() const { return server_ != nullptr; }
    [[nodiscard]] const std::string& Error() const { return error_; }

    [[nodiscard]] int Port() const { return server_->Port(); }
    // "127.0.0.1:<port>", as a host setting names the server.
    [[nodiscard]] std::string Host() const;
    // "https://127.0.0.1:<port>/": the base that request paths are appended to.
    [[nodiscard]] std::string BaseUrl() const;
    [[nodiscard]] std::string CaFile() const { return server_->CertificateFile().string(); }
    [[nodiscard]] std::uint64_t RequestCount() const { return server_->RequestCount(); }
    [[nodiscard]] server::GameServer& Server() { return *server_; }
    // Stops serving ahead of destruction (idempotent).
    void Stop();

  private:
    std::optional<TempDir> temp_;  // only when no data folder was named
    std::string error_;
    std::unique_ptr<server::GameServer> server_;
};

}  // namespace wumble::test
