#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/main_queue.hpp"
#include "engine/http/http_client.hpp"

namespace server_test {

// A folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wumble-server-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern)
                                                   : std::filesystem::path();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Drains the main queue until `done` holds; the bound only keeps a broken build from hanging.
inline bool DrainUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
        engine::MainQueue::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// One POST through the transport, waited for on this (the main) thread.
inline engine::HttpResult PostAndWait(engine::HttpClient& client, const std::string& url,
                                      const std::string& cookie, const std::string& body,
                                      std::chrono::milliseconds timeout = {}) {
    engine::HttpRequest request;
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    if (!cookie.empty()) {
        request.headers.emplace_back("cookie", cookie);
    }
    request.body = body;
    request.timeout = timeout;
    std::optional<engine::HttpResult> result;
    client.Post(std::move(request), [&result](engine::HttpResult r) { result = std::move(r); });
    DrainUntil([&result] { return result.has_value(); });
    return result.value_or(engine::HttpResult{});
}

}  // namespace server_test
