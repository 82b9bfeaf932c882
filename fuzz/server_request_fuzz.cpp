// The game server's reading of a request from the bytes a client sends, by the transport's own
// rules (limits, refusals, path and cookie), then the endpoints: whatever arrives is refused
// with one of the transport's statuses, dropped as incomplete, or answered with an envelope.
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/server_store.hpp"
#include "server/core/api.hpp"
#include "server/http/request_reading.hpp"

namespace {

namespace bhttp = boost::beast::http;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    server::http::RequestParser parser;
    server::http::ApplyLimits(parser, server::http::HttpLimits{});
    boost::system::error_code error;
    const char* next = reinterpret_cast<const char*>(data);
    std::size_t left = size;
    bool headerChecked = false;
    while (!parser.is_done()) {
        const std::size_t used = parser.put(boost::asio::buffer(next, left), error);
        next += used;
        left -= used;
        if (error == bhttp::error::need_more) {
            error = {};
            if (left == 0 || used == 0) {
                parser.put_eof(error);  // the client sent no more
                break;
            }
            continue;
        }
        if (error) {
            break;
        }
        if (parser.is_header_done() && !headerChecked) {
            headerChecked = true;
            if (server::http::LengthRequired(parser)) {
                return 0;  // refused with 411 before any body is read
            }
        }
        if (used == 0 && left == 0 && !parser.is_done()) {
            parser.put_eof(error);
            break;
        }
    }
    if (error || !parser.is_done()) {
        const int status = server::http::RefusalStatus(error);
        if (status != 0 && status != 400 && status != 413 && status != 431) {
            __builtin_trap();
        }
        return 0;
    }
    const server::http::HttpRequest request = server::http::TakeRequest(parser);
    if (request.method != "POST") {
        return 0;  // answered 404 or 405 by the server without the endpoints
    }
    server::Api api(fuzz::ServerStore());
    const server::ApiResponse response = api.Handle(request.path, request.cookie, request.body);
    const auto envelope = nlohmann::json::parse(response.body, nullptr, false);
    if (response.status < 100 || response.status > 599 || envelope.is_discarded() ||
        !envelope.is_object() || !envelope.contains("error_code")) {
        __builtin_trap();  // every answer is an envelope
    }
    return 0;
}
