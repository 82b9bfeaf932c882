/*
 * Sends one fixed POST repeatedly through a single libcurl easy handle, set up once in the
 * constructor, so that later requests can reuse the connection. PostMany runs them one after
 * another and counts failures.
 */
#include "bench/support/raw_curl_poster.hpp"

#include <curl/curl.h>

namespace wumble::bench {

namespace {
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    // Any other count would make libcurl abort the transfer with a write error.
    return size * count;
}
}  // namespace

RawCurlPoster::RawCurlPoster(const std::string& url, const std::string& caFile,
                             const std::string& cookie, std::string body)
    : url_(url), caFile_(caFile), cookieHeader_("cookie: " + cookie), body_(std::move(body)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    easy_ = curl_easy_init();
    headers_ = curl_slist_append(nullptr, "Content-Type: application/json");
    headers_ = curl_slist_append(headers_, cookieHeader_.c_str());
    // An empty value stops libcurl from adding its own Expect: 100-continue.
    headers_ = curl_slist_append(headers_, "Expect:");
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    // libcurl keeps the pointer, not a copy, so body_ must stay unchanged; its length ends at the
    // first NUL.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Discard);
}

RawCurlPoster::~RawCurlPoster() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(easy_);
}

std::int64_t RawCurlPoster::PostMany(int count) {
    std::int64_t failures = 0;
    for (int i = 0; i < count; ++i) {
        long status = 0;
        // A finished transfer with status 404 still returns CURLE_OK, hence the status check.
        if (curl_easy_perform(easy_) != CURLE_OK ||
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
            status != 200) {
            ++failures;
        }
    }
    return failures;
}

}  // namespace wumble::bench
