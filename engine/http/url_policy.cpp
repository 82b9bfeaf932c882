/*
 * Turns a URL string into a verdict plus the parts needed to connect. CheckUrl first tries
 * ReadPlainUrl, a strict parser for literal addresses that returns nullopt as soon as it meets
 * something outside its form. Giving up there is not a refusal: the same string then goes to
 * CheckUrlWithCurl. Both readers fill a UrlCheck and hand it to Decide, so the policy is written
 * once and does not depend on which reader ran. A check starts as not allowed, and Decide is the
 * one place that sets it to allowed.
 */
#include "engine/http/url_policy.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "engine/http/curl_library.hpp"

namespace engine {
namespace {

// Only handles and strings made by a loaded libcurl exist.
struct UrlDeleter {
    void operator()(CURLU* url) const { Curl()->url_cleanup(url); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { Curl()->free(text); }
};

// A part that is absent and a part that could not be fetched both come back as an empty string, so
// callers test for empty and cannot tell the two apart.
std::string Part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* raw = nullptr;
    if (Curl()->url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) {
        return {};
    }
    // The string belongs to libcurl's allocator and has to go back through its own free; the owner
    // does that even if the copy below throws.
    const std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(raw);
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// A character that a URL's path, query or fragment may hold as it is (RFC 3986's pchar without
// the percent sign, and "/" and "?").
bool IsPlainUrlChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        return true;
    }
    return std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

// The rest of a plain URL after its authority: its path (without query and fragment, "/" when
// empty), or none when a character or a dot segment would need libcurl's reading.
std::optional<std::string> PlainPath(std::string_view rest) {
    bool fragment = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '%') {
            // An escape needs both hex digits inside the text: in "/a%2" the sign is at index 2
            // and the size is 4, so 2 + 2 >= 4 gives up. Escapes are checked but not decoded, so
            // the path keeps them as written.
            if (i + 2 >= rest.size() || !IsHexDigit(rest[i + 1]) || !IsHexDigit(rest[i + 2])) {
                return std::nullopt;
            }
            i += 2;
        } else if (c == '#' && !fragment) {
            // Only the first '#' opens the fragment. A second one falls through to IsPlainUrlChar,
            // which does not list it, and ends the plain reading.
            fragment = true;
        } else if (!IsPlainUrlChar(c)) {
            return std::nullopt;
        }
    }
    std::string_view path = rest.substr(0, rest.find_first_of("?#"));
    // Text without a leading slash can only follow a closing bracket, as in "[::1]x"; the IPv4 and
    // port readers both stop at a delimiter.
    if (!path.empty() && path.front() != '/') {
        return std::nullopt;
    }
    // libcurl removes "." and ".." segments.
    for (std::size_t start = 0; start < path.size();) {
        // `start` sits on a slash and `end` on the next one or the end of the path. For "/a/../b"
        // the first round gives 0 and 2 with segment "a", the second gives 2 and 5 with segment
        // "..", which ends the plain reading.
        const std::size_t end = std::min(path.find('/', start + 1), path.size());
        const std::string_view segment = path.substr(start + 1, end - start - 1);
        if (segment == "." || segment == "..") {
            return std::nullopt;
        }
        start = end;
    }
    return path.empty() ? std::string("/") : std::string(path);
}

// The plain form read without libcurl (see CheckUrl); none for any other URL. The answer has the
// scheme, the host, the port and the path.
std::optional<UrlCheck> ReadPlainUrl(std::string_view url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    UrlCheck check;
    check.scheme = Lower(std::string(url.substr(0, separator)));
    if (check.scheme != "http" && check.scheme != "https") {
        return std::nullopt;
    }
    std::string_view rest = url.substr(separator + 3);
    std::array<char, INET6_ADDRSTRLEN> text{};
    std::array<unsigned char, 16> address{};
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || close > INET6_ADDRSTRLEN) {
            return std::nullopt;
        }
        // Only the shortest form without an embedded IPv4 part, which libcurl keeps as it is.
        const std::string inside(rest.substr(1, close - 1));
        // The round trip through binary and back proves the shortest form: "::1" comes back
        // unchanged, while "0:0:0:0:0:0:0:1" comes back as "::1", differs, and is left to libcurl.
        // The character filter before it already turns away upper case, zones and dotted parts.
        if (inside.find_first_not_of("0123456789abcdef:") != std::string::npos ||
            inet_pton(AF_INET6, inside.c_str(), address.data()) != 1 ||
            inet_ntop(AF_INET6, address.data(), text.data(), text.size()) == nullptr ||
            inside != text.data()) {
            return std::nullopt;
        }
        check.host = inside;
        rest.remove_prefix(close + 1);
    } else {
        const std::size_t end = std::min(rest.find_first_of(":/?#"), rest.size());
        const std::string host(rest.substr(0, end));
        // inet_pton accepts only four decimal parts, so a short form such as "127.1" is left to
        // libcurl, as is every host name.
        if (host.empty() || host.find_first_not_of("0123456789.") != std::string::npos ||
            inet_pton(AF_INET, host.c_str(), address.data()) != 1) {
            return std::nullopt;
        }
        check.host = host;
        rest.remove_prefix(end);
    }
    // The scheme's default stands unless an explicit port below replaces it.
    check.port = check.scheme == "https" ? 443 : 80;
    if (!rest.empty() && rest.front() == ':') {
        const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
        const std::string_view digits = rest.substr(1, end - 1);
        // No leading zero, at most five digits, 1 to 65535.
        if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        int port = 0;
        for (const char c : digits) {
            port = port * 10 + (c - '0');
        }
        if (port > 65535) {
            return std::nullopt;
        }
        check.port = port;
        rest.remove_prefix(end);
    }
    auto path = PlainPath(rest);
    if (!path) {
        return std::nullopt;
    }
    check.path = std::move(*path);
    return check;
}

// Applies the policy to a URL read into `check` (scheme, host, credentials).
UrlCheck Decide(UrlCheck check, bool credentials, bool allowLoopbackPlainHttp) {
    if (credentials) {
        check.reason = "credentials in the URL are not allowed";
        return check;
    }
    if (check.host.empty()) {
        check.reason = "URL without a host";
        return check;
    }
    if (check.scheme == "https") {
        check.allowed = true;
        return check;
    }
    if (check.scheme == "http") {
        if (!allowLoopbackPlainHttp) {
            check.reason = "plain http is not allowed";
            return check;
        }
        if (!IsLoopbackHost(check.host)) {
            check.reason = "plain http is allowed only to a loopback host";
            return check;
        }
        check.allowed = true;
        return check;
    }
    check.reason = "scheme not allowed: " + check.scheme;
    return check;
}

}  // namespace

// Works on the text alone and looks up no names: a name other than "localhost" gives false even if
// it would resolve to a loopback address. Brackets around the host are optional.
bool IsLoopbackHost(std::string_view host) {
    std::string name = Lower(std::string(host));
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    if (name == "localhost") {
        return true;
    }
    std::array<unsigned char, 16> address{};
    if (inet_pton(AF_INET, name.c_str(), address.data()) == 1) {
        return address[0] == 127;
    }
    if (inet_pton(AF_INET6, name.c_str(), address.data()) == 1) {
        static constexpr std::array<unsigned char, 16> kLoopback6{0, 0, 0, 0, 0, 0, 0, 0,
                                                                  0, 0, 0, 0, 0, 0, 0, 1};
        return address == kLoopback6;
    }
    return false;
}

UrlCheck CheckUrl(std::string_view url, bool allowLoopbackPlainHttp) {
    if (auto plain = ReadPlainUrl(url)) {
        return Decide(std::move(*plain), false, allowLoopbackPlainHttp);
    }
    return CheckUrlWithCurl(url, allowLoopbackPlainHttp);
}

UrlCheck CheckUrlWithCurl(std::string_view url, bool allowLoopbackPlainHttp) {
    UrlCheck check;
    std::string unavailable;
    const CurlLibrary* curl = Curl(&unavailable);
    // Without libcurl the URL is refused rather than let through unread, and the reason carries
    // the loader's text.
    if (curl == nullptr) {
        check.reason = "URLs cannot be read (" + unavailable + ")";
        return check;
    }
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl->url());
    if (!parsed) {
        check.reason = "out of memory";
        return check;
    }
    // A string_view need not end in a null character, which the C interface requires.
    const std::string text(url);
    // Only absolute URLs with a scheme: no guessing of "example.com" as http.
    if (curl->url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        check.reason = "malformed URL";
        return check;
    }
    check.scheme = Lower(Part(parsed.get(), CURLUPART_SCHEME));
    check.host = Part(parsed.get(), CURLUPART_HOST);
    // libcurl returns an IPv6 host with its brackets; removing them gives the same host text as
    // ReadPlainUrl.
    if (check.host.size() >= 2 && check.host.front() == '[' && check.host.back() == ']') {
        check.host = check.host.substr(1, check.host.size() - 2);
    }
    check.path = Part(parsed.get(), CURLUPART_PATH);
    const std::string port = Part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (std::from_chars(port.data(), port.data() + port.size(), check.port).ec != std::errc()) {
        check.port = 0;
    }
    const bool credentials = !Part(parsed.get(), CURLUPART_USER).empty() ||
                             !Part(parsed.get(), CURLUPART_PASSWORD).empty();
    return Decide(std::move(check), credentials, allowLoopbackPlainHttp);
}

}  // namespace engine
