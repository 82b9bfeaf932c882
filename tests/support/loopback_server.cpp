/*
 * Runs a game server on the loopback address for a test; if creating or starting it fails, server_
 * stays empty and error_ is the place for the reason.
 */
#include "tests/support/loopback_server.hpp"

#include <utility>

namespace wumble::test {

LoopbackServer::LoopbackServer(server::ServerOptions options) {
    options.listen = "127.0.0.1";
    // Port 0 lets the system pick a free port, which Host reads back from the server.
    options.port = 0;
    if (options.dataDir.empty()) {
        temp_.emplace("wumble-server");
        if (!temp_->Ok()) {
            error_ = "no temporary folder for the server's data";
            return;
        }
        options.dataDir = temp_->path() / "data";
    }
    server_ = server::GameServer::Create(std::move(options), error_);
    if (server_ && !server_->Start(error_)) {
        server_.reset();
    }
}

LoopbackServer::~LoopbackServer() {
    // The server goes before the temporary folder holding its data.
    server_.reset();
}

void LoopbackServer::Stop() {
    if (server_) {
        server_->Stop();
    }
}

std::string LoopbackServer::Host() const {
    return "127.0.0.1:" + std::to_string(server_->Port());
}

std::string LoopbackServer::BaseUrl() const {
    return "https://" + Host() + "/";
}

}  // namespace wumble::test
