#pragma once

#include <string>
#include <string_view>

namespace engine {

// Which URLs the transport may contact. Every request is https; plain http is allowed only to a
// loopback host (127.0.0.0/8, ::1, "localhost") and only when local play switched it on. Anything
// else (other schemes, unparsable URLs, credentials in the URL) is refused before a byte is sent.
struct UrlCheck {
    bool allowed = false;
    std::string reason;  // why a URL was refused; empty when allowed
    std::string scheme;  // lower case
    std::string host;    // as parsed, IPv6 without brackets
    std::string path;    // path only, never the query: safe to log
};

[[nodiscard]] UrlCheck CheckUrl(std::string_view url, bool allowLoopbackPlainHttp);

// True for "localhost", any IPv4 address in 127.0.0.0/8 and the IPv6 address ::1.
[[nodiscard]] bool IsLoopbackHost(std::string_view host);

}  // namespace engine
