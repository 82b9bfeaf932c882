// The transport's reading of URLs: a URL that the plain reading takes (without libcurl) is read
// as libcurl reads it, under both settings of plain http to a loopback host.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/http/url_policy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    if (url.find('\0') != std::string_view::npos) {
        return 0;  // libcurl reads C strings: it would not see the same URL
    }
    for (const bool allowHttp : {false, true}) {
        const engine::UrlCheck ours = engine::CheckUrl(url, allowHttp);
        const engine::UrlCheck curl = engine::CheckUrlWithCurl(url, allowHttp);
        if (ours.allowed != curl.allowed || ours.reason != curl.reason) {
            __builtin_trap();  // the two readings decide alike
        }
        if (curl.allowed && (ours.scheme != curl.scheme || ours.host != curl.host ||
                             ours.path != curl.path || ours.port != curl.port)) {
            __builtin_trap();  // and contact the same place
        }
    }
    return 0;
}
