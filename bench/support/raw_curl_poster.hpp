#pragma once

#include <cstdint>
#include <string>

typedef void CURL;
struct curl_slist;

namespace wumble::bench {

// The yardstick of the transport benchmarks: one libcurl easy handle posting the same request
// again and again over its kept-alive connection, on the calling thread, with nothing around it.
class RawCurlPoster {
  public:
    // `cookie` is the header's value ("auth_token=…; organic=1"); `caFile` is trusted for TLS.
    RawCurlPoster(const std::string& url, const std::string& caFile, const std::string& cookie,
                  std::string body);
    RawCurlPoster(const RawCurlPoster&) = delete;
    RawCurlPoster& operator=(const RawCurlPoster&) = delete;
    ~RawCurlPoster();

    // Sends `count` requests one after another; answers how many did not end in a 200.
    std::int64_t PostMany(int count);

  private:
    std::string url_;
    std::string caFile_;
    std::string cookieHeader_;
    std::string body_;
    curl_slist* headers_ = nullptr;
    CURL* easy_ = nullptr;
};

}  // namespace wumble::bench
