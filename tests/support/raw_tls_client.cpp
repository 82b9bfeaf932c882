/*
 * Drives a TLS connection with asynchronous operations made to look blocking. A call sets a
 * deadline, starts its operation and then runs the kit's event loop until no work is left, so
 * completion handlers may write to the caller's locals by reference. The handlers turn the outcome
 * into a flag that the call returns or acts on. Since the loop belongs to the kit, clients that
 * share it take turns.
 */
#include "tests/support/raw_tls_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>
#include <functional>

namespace wumble::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

}  // namespace

RawTlsKit::RawTlsKit() : tls(asio::ssl::context::tls_client) {
    tls.set_verify_mode(asio::ssl::verify_none);
}

RawTlsClient::RawTlsClient(RawTlsKit& kit, int port, std::chrono::milliseconds timeout)
    : kit_(kit), stream_(kit.io, kit.tls) {
    auto& lowest = beast::get_lowest_layer(stream_);
    // Set once for both steps: the handshake gets what the TCP connect left of `timeout`.
    lowest.expires_after(timeout);
    bool done = false;
    lowest.async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
        [this, &done](const ErrorCode& ec) {
            // The handshake is never started, so the loop runs out of work and `done` stays false.
            if (ec) {
                return;
            }
            stream_.async_handshake(asio::ssl::stream_base::client,
                                    [&done](const ErrorCode& error) { done = !error; });
        });
    Run();
    connected_ = done;
}

void RawTlsClient::Run() {
    // A loop that ran out of work counts as stopped, and without the restart the next run() would
    // return at once with nothing done.
    kit_.io.restart();
    kit_.io.run();
}

bool RawTlsClient::Send(std::string_view bytes, std::chrono::milliseconds timeout) {
    beast::get_lowest_layer(stream_).expires_after(timeout);
    bool done = false;
    asio::async_write(stream_, asio::buffer(bytes.data(), bytes.size()),
                      [&done](const ErrorCode& ec, std::size_t) { done = !ec; });
    Run();
    return done;
}

std::optional<RawAnswer> RawTlsClient::Read(std::chrono::milliseconds timeout) {
    beast::get_lowest_layer(stream_).expires_after(timeout);
    http::response_parser<http::string_body> parser;
    // 64 << 20 is 67108864 bytes (64 MiB); a longer body fails the read and gives no answer.
    parser.body_limit(std::uint64_t{64} << 20);
    bool done = false;
    // `buffer_` is a member because a read may take in bytes past the end of this answer; they
    // stay there for the next Read.
    http::async_read(stream_, buffer_, parser,
                     [&done](const ErrorCode& ec, std::size_t) { done = !ec; });
    Run();
    if (!done) {
        return std::nullopt;
    }
    const auto& message = parser.get();
    RawAnswer answer;
    answer.status = static_cast<int>(message.result_int());
    answer.body = message.body();
    answer.allow = std::string(message[http::field::allow]);
    answer.keepAlive = message.keep_alive();
    return answer;
}

bool RawTlsClient::ClosedWithin(std::chrono::milliseconds timeout) {
    auto& lowest = beast::get_lowest_layer(stream_);
    // The stream's own time limit would close the socket; this one only stops the read.
    lowest.expires_never();
    asio::steady_timer limit(kit_.io, timeout);
    bool closed = false;
    bool finished = false;
    char scratch[4096];
    limit.async_wait([&](const ErrorCode& ec) {
        // `finished` covers the case where the timer had already expired when the read ended: its
        // handler can still arrive without an error.
        if (!ec && !finished) {
            ErrorCode ignored;
            lowest.socket().cancel(ignored);
        }
    });
    // Reads until an error: the cancelled read leaves the connection counted as open, any
    // other error (end of stream, reset, truncated TLS) is the server's close.
    std::function<void()> next = [&] {
        stream_.async_read_some(asio::buffer(scratch), [&](const ErrorCode& ec, std::size_t) {
            if (!ec) {
                next();
                return;
            }
            // Cancelling the timer lets Run return as soon as the close is seen instead of waiting
            // out the limit.
            finished = true;
            closed = ec != asio::error::operation_aborted;
            limit.cancel();
        });
    };
    next();
    Run();
    return closed;
}

std::string GamePost(std::string_view path, std::string_view cookie, std::string_view body) {
    std::string request = "POST ";
    request.append(path);
    request += " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nCookie: ";
    request.append(cookie);
    // The length is counted from `body` in bytes, so a two-byte body gives "Content-Length: 2";
    // path and cookie go in unescaped.
    request += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    request.append(body);
    return request;
}

}  // namespace wumble::test
