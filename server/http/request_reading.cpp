/*
 * Bounds what a request parser accepts, maps failed reads to refusal statuses and turns a parsed
 * message into an HttpRequest. A connection applies the limits to a fresh parser before reading,
 * checks for a missing length once the header is in, and takes the request after the body. The
 * functions keep no state between calls.
 */
#include "server/http/request_reading.hpp"

#include <boost/beast/http/error.hpp>
#include <cstdint>
#include <utility>

namespace server::http {

namespace {

namespace bhttp = boost::beast::http;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

void ApplyLimits(RequestParser& parser, const HttpLimits& limits) {
    parser.header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser.body_limit(static_cast<std::uint64_t>(limits.maxBodyBytes));
}

bool LengthRequired(const RequestParser& parser) {
    return parser.get().method() == bhttp::verb::post && !parser.content_length() &&
           !parser.chunked();
}

int RefusalStatus(const boost::system::error_code& error) {
    if (error == bhttp::error::header_limit || error == bhttp::error::buffer_overflow) {
        return 431;
    }
    if (error == bhttp::error::body_limit) {
        return 413;
    }
    const bool httpError =
        error.category() == bhttp::make_error_code(bhttp::error::bad_method).category();
    // Zero means no answer is sent: the peer ended the stream, or the error came from another
    // layer, such as a timeout.
    if (error == bhttp::error::end_of_stream || error == bhttp::error::partial_message ||
        !httpError) {
        return 0;
    }
    return 400;
}

std::string DecodePath(std::string_view target) {
    // The query is cut before decoding, so an escaped %3F stays in the path as a question mark.
    target = target.substr(0, target.find('?'));
    std::string path;
    path.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size()) {
            const int high = HexValue(target[i + 1]);
            const int low = HexValue(target[i + 2]);
            // "%2F" gives 2 * 16 + 15 = 47, a slash; a malformed or cut-off escape such as "%4" is
            // kept literally.
            if (high >= 0 && low >= 0) {
                path.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        path.push_back(target[i]);
    }
    return path;
}

HttpRequest TakeRequest(RequestParser& parser) {
    auto& message = parser.get();
    HttpRequest request;
    request.method = std::string(message.method_string());
    request.path = DecodePath(message.target());
    for (const auto& field : message) {
        if (field.name() == bhttp::field::cookie) {
            if (!request.cookie.empty()) {
                request.cookie += "; ";
            }
            request.cookie.append(field.value());
        }
    }
    // Moves the body out, so the parser must not be used for it afterwards.
    request.body = std::move(message.body());
    return request;
}

}  // namespace server::http
