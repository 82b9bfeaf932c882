/*
 * Makes a single POST look synchronous to a test: the client's completion callback fills a local
 * result while the calling thread drains the main queue until that result is there.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "engine/http/http_client.hpp"
#include "tests/support/main_queue_wait.hpp"
#include "tests/support/temp_dir.hpp"

namespace server_test {

using wumble::test::TempDir;

// One POST through the transport, waited for on this (the main) thread.
inline engine::HttpResult PostAndWait(engine::HttpClient& client, const std::string& url,
                                      const std::string& cookie, const std::string& body,
                                      std::chrono::milliseconds timeout = {}) {
    engine::HttpRequest request;
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    // With an empty cookie the request carries no cookie header at all, rather than one with an
    // empty value.
    if (!cookie.empty()) {
        request.headers.emplace_back("cookie", cookie);
    }
    request.body = body;
    request.timeout = timeout;
    std::optional<engine::HttpResult> result;
    client.Post(std::move(request), [&result](engine::HttpResult r) { result = std::move(r); });
    wumble::test::DrainMainQueueUntil([&result] { return result.has_value(); });
    // A default-constructed result is returned when the wait ends without an answer.
    return result.value_or(engine::HttpResult{});
}

}  // namespace server_test
