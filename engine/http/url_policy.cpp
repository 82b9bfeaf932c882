#include "engine/http/url_policy.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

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

std::string Part(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (Curl()->url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) {
        return {};
    }
    const std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(raw);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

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
    UrlCheck check;
    std::string unavailable;
    const CurlLibrary* curl = Curl(&unavailable);
    if (curl == nullptr) {
        check.reason = "URLs cannot be read (" + unavailable + ")";
        return check;
    }
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl->url());
    if (!parsed) {
        check.reason = "out of memory";
        return check;
    }
    const std::string text(url);
    // Only absolute URLs with a scheme: no guessing of "example.com" as http.
    if (curl->url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        check.reason = "malformed URL";
        return check;
    }
    check.scheme = Lower(Part(parsed.get(), CURLUPART_SCHEME));
    check.host = Part(parsed.get(), CURLUPART_HOST);
    if (check.host.size() >= 2 && check.host.front() == '[' && check.host.back() == ']') {
        check.host = check.host.substr(1, check.host.size() - 2);
    }
    check.path = Part(parsed.get(), CURLUPART_PATH);
    if (!Part(parsed.get(), CURLUPART_USER).empty() ||
        !Part(parsed.get(), CURLUPART_PASSWORD).empty()) {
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

}  // namespace engine
