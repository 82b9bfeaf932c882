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
    int port = 0;        // the port contacted, the scheme's own when the URL names none
};

// URLs of the plain form scheme://ADDRESS[:PORT][/path][?query][#fragment], with http or https,
// an IPv4 address in dotted decimal or an IPv6 address in brackets (in its shortest lower-case
// form, no zone, no IPv4 part), and only the
// characters a URL may hold unescaped (no dot segments, nothing that libcurl would rewrite), are
// read without libcurl: a request to a game server given by its address (the default one, a
// local one) loads libcurl only once the server accepts the connection. Every other URL is read
// by libcurl. Both readings give the same answer for a URL of that form.
[[nodiscard]] UrlCheck CheckUrl(std::string_view url, bool allowLoopbackPlainHttp);

// The URL as libcurl reads it (loads libcurl); CheckUrl's answer for every URL that is not of
// the plain form above.
[[nodiscard]] UrlCheck CheckUrlWithCurl(std::string_view url, bool allowLoopbackPlainHttp);

// True for "localhost", any IPv4 address in 127.0.0.0/8 and the IPv6 address ::1.
[[nodiscard]] bool IsLoopbackHost(std::string_view host);

}  // namespace engine
