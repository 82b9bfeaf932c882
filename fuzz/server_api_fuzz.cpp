// The game server's request handling without the transport: the input is a request path, a
// cookie header and a body, one per line (the body is the rest). Every answer is an envelope
// with an HTTP status, whatever arrives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/server_store.hpp"
#include "server/core/api.hpp"
#include "server/core/cookie.hpp"
#include "server/core/fault.hpp"

namespace {

std::string_view NextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view path = NextLine(rest);
    const std::string_view cookie = NextLine(rest);
    const std::string_view body = rest;

    (void)server::ParseCookieHeader(cookie);
    (void)server::ParseFaultPlan(path);

    server::Api api(fuzz::ServerStore());
    const server::ApiResponse response = api.Handle(path, cookie, body);
    if (response.status < 100 || response.status > 599) {
        __builtin_trap();
    }
    const auto envelope = nlohmann::json::parse(response.body, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object() || !envelope.contains("error_code")) {
        __builtin_trap();  // every answer is an envelope
    }
    return 0;
}
