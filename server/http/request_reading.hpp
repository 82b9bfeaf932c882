#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>
#include <string>
#include <string_view>

#include "server/http/https_server.hpp"

// How the transport reads one request, apart from its sockets: the parser's limits, the
// refusals and what the handler is given. A connection applies these rules to what it reads;
// the fuzz target of the request reader applies them to arbitrary bytes.
namespace server::http {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Sets the header and body limits of a parser for one request.
void ApplyLimits(RequestParser& parser, const HttpLimits& limits);

// Whether a request whose header has been read is refused with 411 at once: a POST without a
// length or chunked body, whose end could only be known when the connection times out.
[[nodiscard]] bool LengthRequired(const RequestParser& parser);

// The status that refuses a request the parser failed on (431 for a header beyond its limit,
// 413 for a body beyond its limit, 400 for anything unreadable), or 0 when the peer closed or
// the stream failed before a request was complete: nothing is answered then.
[[nodiscard]] int RefusalStatus(const boost::system::error_code& error);

// The request target up to its query, with "%XX" escapes decoded; a "%" without two hex
// digits stays as it is.
[[nodiscard]] std::string DecodePath(std::string_view target);

// The complete request of `parser` as the handler sees it; the body is moved out of it.
[[nodiscard]] HttpRequest TakeRequest(RequestParser& parser);

}  // namespace server::http
