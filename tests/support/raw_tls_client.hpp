#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace wumble::test {

// What the raw clients of one thread share: the event loop that runs their calls and the TLS
// settings (any server certificate is taken: these clients test limits, not trust).
class RawTlsKit {
  public:
    RawTlsKit();
    RawTlsKit(const RawTlsKit&) = delete;
    RawTlsKit& operator=(const RawTlsKit&) = delete;

    boost::asio::io_context io;
    boost::asio::ssl::context tls;
};

struct RawAnswer {
    int status = 0;
    std::string body;
    std::string allow;  // the Allow header
    bool keepAlive = false;
};

// One TLS connection to a server on 127.0.0.1 that sends exactly the bytes it is given, for tests
// and probes that send what a well-behaved client never does: slowly, too much, malformed. Every
// call blocks until it is done or its time is up; clients of one kit are used from one thread.
class RawTlsClient {
  public:
    // Connects and completes the handshake within `timeout`; Connected() says whether it did.
    RawTlsClient(RawTlsKit& kit, int port,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    RawTlsClient(const RawTlsClient&) = delete;
    RawTlsClient& operator=(const RawTlsClient&) = delete;

    [[nodiscard]] bool Connected() const { return connected_; }
    // False when the bytes could not all be written in time (the server closed, for one).
    bool Send(std::string_view bytes,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // The next answer; nothing when the connection ended or the time ran out first.
    std::optional<RawAnswer> Read(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // True when the server ends the connection within `timeout` (bytes that arrive before are
    // dropped); false when it is still open then.
    bool ClosedWithin(std::chrono::milliseconds timeout);

  private:
    void Run();

    RawTlsKit& kit_;
    boost::beast::ssl_stream<boost::beast::tcp_stream> stream_;
    boost::beast::flat_buffer buffer_;
    bool connected_ = false;
};

// A POST request of the game's form with the given body (Content-Length set).
[[nodiscard]] std::string GamePost(std::string_view path, std::string_view cookie,
                                   std::string_view body);

}  // namespace wumble::test
