/*
 * Sends hand-written HTTP bytes over TLS to check the server's limits on size, time and number of
 * connections. A raw client is needed because an ordinary HTTP library would not send broken,
 * partial or byte-by-byte requests. Limited starts a server with the limits under test,
 * RawTlsClient sends text and reads one answer at a time, and the tests then check the status, the
 * error code and whether the connection stays open. Time checks use a steady clock and leave slack
 * on both sides, so a busy machine does not fail them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/core/api.hpp"
#include "server/core/game_server.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/raw_tls_client.hpp"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using wumble::test::GamePost;
using wumble::test::RawAnswer;
using wumble::test::RawTlsClient;
using wumble::test::RawTlsKit;

// The double slash is spelled out because no base URL is joined here; these paths go into the
// request line as they are.
constexpr const char* kTime = "//a/zint/game/system/current_time";
constexpr const char* kSync = "//a/zint/orchel/account/sync";
constexpr const char* kCookie = "auth_token=limits-player-1";

// Builds a request up to and including the blank line that ends the headers. Extra headers must
// each end in CRLF. No length is added, so a caller can leave it out on purpose, as the 411 case
// does.
std::string Head(std::string_view requestLine, std::string_view extraHeaders) {
    std::string head(requestLine);
    head += "\r\nHost: 127.0.0.1\r\nCookie: ";
    head += kCookie;
    head += "\r\n";
    head.append(extraHeaders);
    head += "\r\n";
    return head;
}

// Each chunk is 64 KiB, which is 10000 in the hexadecimal that chunk sizes use. The size is
// rounded up to whole chunks: 2 MiB gives 32 of them, and 0 gives just the closing chunk.
std::string Chunked(std::size_t bytes) {
    const std::string chunk(64u << 10, 'x');
    std::string body;
    for (std::size_t sent = 0; sent < bytes; sent += chunk.size()) {
        body += "10000\r\n" + chunk + "\r\n";
    }
    return body + "0\r\n\r\n";
}

// Gives -1 when the body is not a JSON object or has no code, so such an answer fails the
// comparison with a readable number.
std::int64_t ErrorCode(const RawAnswer& answer) {
    const auto envelope = nlohmann::json::parse(answer.body, nullptr, false);
    return envelope.is_object() ? envelope.value("error_code", std::int64_t{-1}) : -1;
}

// A server on a loopback port with the limits under test; the rest are the defaults.
struct Limited {
    // The lambda builds the options inside the initializer list because the server member needs
    // them at construction.
    explicit Limited(const server::http::HttpLimits& limits, unsigned threads = 2)
        : server([&] {
              server::ServerOptions options;
              options.limits = limits;
              options.threads = threads;
              return options;
          }()) {
        EXPECT_TRUE(server.Ok()) << server.Error();
    }
    int Port() { return server.Port(); }

    wumble::test::LoopbackServer server;
    RawTlsKit kit;
};

TEST(ServerLimits, RefusesWhatBreaksALimitAndAnswersTheRest) {
    server::http::HttpLimits limits;
    // Far beyond every answer below: a refusal that waited for the request's time limit fails.
    limits.requestTimeout = 8s;
    Limited running(limits);
    const std::string sixteenKiB(16u << 10, 'a');
    struct LimitCase {
        const char* what;
        std::string request;
        int status;
        std::int64_t code;
        bool staysOpen;
    };
    // The 2000 lines are 21 to 24 bytes each, about 46 KB together. No single field is long, so
    // just a limit on the sum can refuse them.
    std::string manyHeaders;
    for (int i = 0; i < 2000; ++i) {
        manyHeaders += "X-Pad-" + std::to_string(i) + ": 0123456789\r\n";
    }
    // 1048577 is one byte over 1 MiB, and that row sends no body, so the refusal must come from
    // the header alone. The connection closes in the rows where unread bytes could be mistaken for
    // the next request. It stays open where the end of the request is known, as with a PUT that
    // has no body.
    const LimitCase cases[] = {
        {"one header field over 16 KiB",
         Head("POST //a/zint/game/system/current_time HTTP/1.1",
              "X-Pad: " + sixteenKiB + "\r\nContent-Length: 2\r\n") +
             "{}",
         431, server::kHeaderTooLarge, false},
        {"many small header fields over 16 KiB",
         Head("POST //a/zint/game/system/current_time HTTP/1.1",
              manyHeaders + "Content-Length: 2\r\n") +
             "{}",
         431, server::kHeaderTooLarge, false},
        {"a header just under the limit",
         Head("POST //a/zint/game/system/current_time HTTP/1.1",
              "X-Pad: " + std::string(15u << 10, 'a') + "\r\nContent-Length: 2\r\n") +
             "{}",
         200, server::kOk, true},
        {"a Content-Length over 1 MiB, body not sent",
         Head("POST //a/zint/orchel/account/sync HTTP/1.1", "Content-Length: 1048577\r\n"), 413,
         server::kBodyTooLarge, false},
        {"a chunked body over 1 MiB",
         Head("POST //a/zint/orchel/account/sync HTTP/1.1", "Transfer-Encoding: chunked\r\n") +
             Chunked(2u << 20),
         413, server::kBodyTooLarge, false},
        {"a chunked body within the limit",
         Head("POST //a/zint/game/system/current_time HTTP/1.1", "Transfer-Encoding: chunked\r\n") +
             "2\r\n{}\r\n0\r\n\r\n",
         200, server::kOk, true},
        {"a POST without a length",
         Head("POST //a/zint/game/system/current_time HTTP/1.1", "") + "{}", 411,
         server::kLengthRequired, false},
        {"PUT on a known path", Head("PUT //a/zint/orchel/account/sync HTTP/1.1", ""), 405,
         server::kBadMethod, true},
        {"DELETE on a known path", Head("DELETE /a/zint/orchel/account/info HTTP/1.1", ""), 405,
         server::kBadMethod, true},
        {"PUT on an unknown path", Head("PUT /a/zint/nothing HTTP/1.1", ""), 404,
         server::kUnknownPath, true},
        {"a broken request line", "GARBAGE\x01 / HTTP/1.1\r\n\r\n", 400, server::kNotJson, false},
    };
    for (const LimitCase& c : cases) {
        RawTlsClient client(running.kit, running.Port());
        ASSERT_TRUE(client.Connected()) << c.what;
        const auto start = Steady::now();
        // The result is not checked: the server may refuse and close while a large body is still
        // being sent, which makes the send fail although the answer is right.
        client.Send(c.request);
        // Half of the 8 s request limit, so an answer that came when that limit ran out would be
        // missed here.
        const std::optional<RawAnswer> answer = client.Read(4s);
        ASSERT_TRUE(answer.has_value()) << c.what;
        EXPECT_LT(Steady::now() - start, 3s) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        EXPECT_EQ(ErrorCode(*answer), c.code) << c.what << " " << answer->body;
        if (c.status == 405) {
            EXPECT_EQ(answer->allow, "POST") << c.what;
        }
        EXPECT_EQ(answer->keepAlive, c.staysOpen) << c.what;
        if (c.staysOpen) {
            // A second request on the same connection shows that the server consumed exactly the
            // first one. Leftover bytes would spoil the start of this one.
            ASSERT_TRUE(client.Send(GamePost(kTime, kCookie, "{}"))) << c.what;
            const auto next = client.Read();
            ASSERT_TRUE(next.has_value()) << c.what;
            EXPECT_EQ(next->status, 200) << c.what;
        } else {
            EXPECT_TRUE(client.ClosedWithin(3s)) << c.what;
        }
    }
}

TEST(ServerLimits, AnswersPipelinedRequestsInOrderAndAnInterimContinue) {
    Limited running({});
    RawTlsClient client(running.kit, running.Port());
    ASSERT_TRUE(client.Connected());
    // All three requests go out in one send. The last reads the balance that the second stores, so
    // 2.5 appears just when they are handled in order. The 404 in front must not break the
    // sequence.
    ASSERT_TRUE(client.Send(GamePost("/a/zint/nothing", kCookie, "{}") +
                            GamePost(kSync, kCookie, R"({"cash_balance":2.5})") +
                            GamePost("//a/zint/orchel/account/info", kCookie, "{}")));
    const auto first = client.Read();
    const auto second = client.Read();
    const auto third = client.Read();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->status, 404);
    EXPECT_EQ(second->status, 200);
    const auto info = nlohmann::json::parse(third->body, nullptr, false);
    EXPECT_EQ(info["data"]["cash_balance"], 2.5) << third->body;

    const std::string body = R"({"cash_balance":4.0})";
    // The body is held back until the interim 100 arrives. A server that waited for the body
    // without sending it would make this read time out.
    ASSERT_TRUE(client.Send(
        Head("POST //a/zint/orchel/account/sync HTTP/1.1",
             "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n")));
    const auto interim = client.Read(2s);
    ASSERT_TRUE(interim.has_value());
    EXPECT_EQ(interim->status, 100);
    ASSERT_TRUE(client.Send(body));
    const auto synced = client.Read();
    ASSERT_TRUE(synced.has_value());
    EXPECT_EQ(synced->status, 200);
    EXPECT_EQ(nlohmann::json::parse(synced->body, nullptr, false)["data"]["cash_balance"], 4.0);
}

// Many connections sync at once, so that their store work shares groups and their answers come
// back to the serving threads together: each connection reads its own player's balance, in
// order, and every pipelined second request waits for the first one's answer.
TEST(ServerLimits, SyncsArrivingTogetherAreEachAnsweredToTheirOwnConnection) {
    constexpr int kSenders = 4;
    constexpr int kConnectionsEach = 8;
    constexpr int kRounds = 15;
    Limited running({}, 3);
    std::atomic<int> mismatches{0};
    std::atomic<int> unanswered{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        // The thread number is copied because the loop changes it while threads run. The counters
        // and the server are shared by reference, which is sound because the threads are joined
        // before the test returns.
        senders.emplace_back([&, t] {
            RawTlsKit kit;
            std::vector<std::unique_ptr<RawTlsClient>> clients;
            for (int c = 0; c < kConnectionsEach; ++c) {
                clients.push_back(std::make_unique<RawTlsClient>(kit, running.Port()));
                if (!clients.back()->Connected()) {
                    ++unanswered;
                    return;
                }
            }
            for (int round = 1; round <= kRounds; ++round) {
                for (int c = 0; c < kConnectionsEach; ++c) {
                    // Values are unique to a connection and round: t=1, c=2, round=3 gives
                    // (8+2)*1000+3 = 10003. Rounds stay far below 1000, so an answer sent to the
                    // wrong connection shows up as a mismatch.
                    const int money = (t * kConnectionsEach + c) * 1000 + round;
                    const std::string cookie =
                        "auth_token=together-" + std::to_string(t * kConnectionsEach + c);
                    const auto sync = [&](int value) {
                        return GamePost(kSync, cookie,
                                        R"({"cash_balance":1.0,"money_balance":)" +
                                            std::to_string(value) + "}");
                    };
                    // Both syncs leave in one send, and all connections of this thread send before
                    // any of them reads, which makes the requests overlap on the server.
                    if (!clients[c]->Send(sync(money) + sync(-money))) {
                        ++unanswered;
                    }
                }
                for (int c = 0; c < kConnectionsEach; ++c) {
                    const int money = (t * kConnectionsEach + c) * 1000 + round;
                    // The positive value was sent first, so it must be answered first; swapped
                    // answers count as two mismatches.
                    for (const int expected : {money, -money}) {
                        const auto answer = clients[c]->Read();
                        if (!answer || answer->status != 200) {
                            ++unanswered;
                            continue;
                        }
                        const auto envelope = nlohmann::json::parse(answer->body, nullptr, false);
                        if (envelope["data"]["money_balance"] != expected) {
                            ++mismatches;
                        }
                    }
                }
            }
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(unanswered.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ServerLimits, ASlowRequestIsCutAtItsTimeLimitWhileItsBytesStillArrive) {
    server::http::HttpLimits limits;
    limits.requestTimeout = 400ms;
    limits.idleTimeout = 5s;
    Limited running(limits);
    RawTlsClient slow(running.kit, running.Port());
    ASSERT_TRUE(slow.Connected());
    const std::string request = GamePost(kTime, kCookie, "{}");
    const auto start = Steady::now();
    bool cut = false;
    // One byte every 50 ms would take the whole request 5 s; each byte is well inside any idle
    // limit, so only the time limit of the whole request can end it.
    for (std::size_t i = 0; i < request.size() && Steady::now() - start < 4s; ++i) {
        // The cut can show up as a failed send or as a close seen while waiting, depending on
        // timing. The 50 ms wait for a close also serves as the pause between bytes.
        if (!slow.Send(request.substr(i, 1), 1s)) {
            cut = true;
            break;
        }
        if (slow.ClosedWithin(50ms)) {
            cut = true;
            break;
        }
    }
    EXPECT_TRUE(cut);
    const auto took = Steady::now() - start;
    // The bounds surround the 400 ms limit with slack. Staying under 2 s also rules out the 5 s
    // idle limit as the cause.
    EXPECT_GE(took, 350ms);
    EXPECT_LT(took, 2s);
}

TEST(ServerLimits, AnIdleKeptAliveConnectionIsClosedAfterItsIdleTime) {
    server::http::HttpLimits limits;
    limits.idleTimeout = 600ms;
    Limited running(limits);
    RawTlsClient client(running.kit, running.Port());
    ASSERT_TRUE(client.Connected());
    // Three pauses of 200 ms add up to the whole idle time, so the connection survives just when
    // an answered request restarts the idle clock.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.Send(GamePost(kTime, kCookie, "{}"))) << i;
        const auto answer = client.Read();
        ASSERT_TRUE(answer.has_value()) << i;
        EXPECT_TRUE(answer->keepAlive) << i;
        // Pauses shorter than the idle time keep the connection.
        EXPECT_FALSE(client.ClosedWithin(200ms)) << i;
    }
    const auto start = Steady::now();
    EXPECT_TRUE(client.ClosedWithin(3s));
    // The last pause has already used about 200 ms of the 600, which leaves around 400. The bound
    // of 250 allows for delays in between.
    EXPECT_GE(Steady::now() - start, 250ms);
}

TEST(ServerLimits, ConnectionsBeyondTheLimitAreRefusedAtOnce) {
    server::http::HttpLimits limits;
    limits.maxConnections = 3;
    Limited running(limits);
    std::vector<std::unique_ptr<RawTlsClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawTlsClient>(running.kit, running.Port()));
        ASSERT_TRUE(held.back()->Connected()) << i;
    }
    const auto start = Steady::now();
    // The client would wait up to 3 s, but the failure must come within 1 s. That tells a prompt
    // refusal from a connection left hanging.
    RawTlsClient beyond(running.kit, running.Port(), 3s);
    EXPECT_FALSE(beyond.Connected());
    EXPECT_LT(Steady::now() - start, 1s);
    // Checked before the retries below, since those may be refused as well and raise the count.
    EXPECT_EQ(running.server.Server().Transport().RefusedConnections(), 1u);

    // The held ones still serve, and a closed one frees its place.
    ASSERT_TRUE(held[0]->Send(GamePost(kTime, kCookie, "{}")));
    const auto answer = held[0]->Read();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
    // Destroys the last held client, which closes its connection and leaves two open.
    held.pop_back();
    bool served = false;
    // The server frees the place once it has read the close; give it a moment each time.
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        std::this_thread::sleep_for(20ms);
        RawTlsClient again(running.kit, running.Port());
        served = again.Connected() && again.Send(GamePost(kTime, kCookie, "{}")) &&
                 again.Read().has_value();
    }
    EXPECT_TRUE(served);
}

TEST(ServerLimits, SlowClientsHoldingConnectionsLeaveOthersServed) {
    // Two threads, as on a small machine: each slow client would have held one of them.
    Limited running({}, 2);
    constexpr int kSlowClients = 64;
    std::vector<std::unique_ptr<RawTlsClient>> slow;
    // Slow clients send 10 bytes of this and then one more in each of six rounds. After 16 bytes
    // the request is still incomplete, so the server keeps waiting for the rest.
    const std::string partial = GamePost(kTime, kCookie, "{}");
    for (int i = 0; i < kSlowClients; ++i) {
        slow.push_back(std::make_unique<RawTlsClient>(running.kit, running.Port()));
        ASSERT_TRUE(slow.back()->Connected()) << i;
        ASSERT_TRUE(slow.back()->Send(partial.substr(0, 10))) << i;
    }
    for (int round = 0; round < 6; ++round) {
        for (auto& client : slow) {
            EXPECT_TRUE(client->Send(partial.substr(10 + round, 1))) << round;
        }
        // A new connection in each round shows that the server still accepts and completes TLS
        // handshakes, not just that it serves connections it already has.
        RawTlsClient health(running.kit, running.Port());
        ASSERT_TRUE(health.Connected()) << round;
        const auto start = Steady::now();
        ASSERT_TRUE(health.Send(GamePost(kTime, kCookie, "{}"))) << round;
        const auto answer = health.Read(2s);
        ASSERT_TRUE(answer.has_value()) << round;
        EXPECT_EQ(answer->status, 200) << round;
        EXPECT_LT(Steady::now() - start, 1s) << round;
    }
    // The slow clients must still be connected, or the quick answers could have come from dropping
    // them. The count may be higher because a health connection can still be open on the server's
    // side.
    EXPECT_GE(running.server.Server().Transport().OpenConnections(), std::size_t{kSlowClients});
}

}  // namespace
