// bench_server_probe: the clients that scripts/load-test needs beside wrk, against a game server on
// 127.0.0.1. Each mode prints one line of "name=value" pairs on standard output and ends by
// itself (every loop is bounded in count and time).
//
//   bench_server_probe free-port
//       a port that was free a moment ago
//   bench_server_probe slowloris PORT CLIENTS ROUNDS
//       CLIENTS connections each send a request one byte per round (never finishing it); after
//       each round one health request on a new connection is timed, TLS handshake included
//   bench_server_probe idle PORT CLIENTS SECONDS
//       CLIENTS kept-alive connections each make one request, print "idle open=N", then stay
//       idle for SECONDS
//   bench_server_probe burst PORT
//       at once: 4 requests of 3 million header fields, 4 chunked bodies of 50 MB and 16 bodies
//       of exactly the body limit (1 MiB); prints the statuses seen
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/raw_tls_client.hpp"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using wumble::test::GamePost;
using wumble::test::RawTlsClient;
using wumble::test::RawTlsKit;

constexpr const char* kHealth = "//a/zint/game/system/current_time";
constexpr const char* kSync = "//a/zint/orchel/account/sync";

double Millis(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int FreePort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(
        io, {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(0)});
    std::printf("port=%d\n", acceptor.local_endpoint().port());
    return 0;
}

int Slowloris(int port, int clients, int rounds) {
    RawTlsKit kit;
    std::vector<std::unique_ptr<RawTlsClient>> slow;
    const std::string request = GamePost(kHealth, "auth_token=probe-slow", "{}");
    int held = 0;
    for (int i = 0; i < clients; ++i) {
        slow.push_back(std::make_unique<RawTlsClient>(kit, port));
        held += slow.back()->Connected() && slow.back()->Send(request.substr(0, 8)) ? 1 : 0;
    }
    std::vector<double> health;
    int unanswered = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::size_t at =
            std::min<std::size_t>(8 + static_cast<std::size_t>(round), request.size() - 2);
        for (auto& client : slow) {
            client->Send(request.substr(at, 1), 1s);
        }
        const auto start = Steady::now();
        RawTlsClient probe(kit, port, 5s);
        const bool ok = probe.Connected() &&
                        probe.Send(GamePost(kHealth, "auth_token=probe-health", "{}")) &&
                        probe.Read(5s).has_value();
        if (ok) {
            health.push_back(Millis(Steady::now() - start));
        } else {
            ++unanswered;
        }
        std::this_thread::sleep_for(200ms);
    }
    std::sort(health.begin(), health.end());
    const double p50 = health.empty() ? 0.0 : health[health.size() / 2];
    const double worst = health.empty() ? 0.0 : health.back();
    std::printf(
        "slowloris held=%d health_answered=%zu health_unanswered=%d p50_ms=%.2f max_ms=%.2f\n",
        held, health.size(), unanswered, p50, worst);
    return unanswered == 0 ? 0 : 1;
}

int Idle(int port, int clients, int seconds) {
    RaiseFileLimit();
    RawTlsKit kit;
    std::vector<std::unique_ptr<RawTlsClient>> idle;
    idle.reserve(static_cast<std::size_t>(clients));
    int open = 0;
    for (int i = 0; i < clients; ++i) {
        auto client = std::make_unique<RawTlsClient>(kit, port);
        if (client->Connected() &&
            client->Send(
                GamePost(kHealth, "auth_token=probe-idle-" + std::to_string(i % 100), "{}")) &&
            client->Read().has_value()) {
            ++open;
        }
        idle.push_back(std::move(client));
    }
    std::printf("idle open=%d\n", open);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return open == clients ? 0 : 1;
}

int Burst(int port) {
    std::mutex mutex;
    std::map<std::string, int> seen;
    auto record = [&](const std::string& what, const std::optional<wumble::test::RawAnswer>& a) {
        const std::lock_guard lock(mutex);
        ++seen[what + "_" + (a ? std::to_string(a->status) : std::string("closed"))];
    };
    // The head, then `piece` over and over up to `total` bytes or until the server stops taking.
    auto send = [](RawTlsClient& client, const std::string& head, auto&& piece, std::size_t total) {
        if (!client.Send(head)) {
            return;
        }
        const std::string chunk = piece();
        for (std::size_t sent = 0; sent < total; sent += chunk.size()) {
            if (!client.Send(chunk, 3s)) {
                return;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            RawTlsKit kit;
            RawTlsClient client(kit, port);
            // 3 million fields of about 13 bytes: 38 MB of header.
            send(
                client, "POST //a/zint/orchel/account/sync HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                [] {
                    std::string fields;
                    for (int f = 0; f < 5000; ++f) {
                        fields += "X-Pad: 01234\r\n";
                    }
                    return fields;
                },
                std::size_t{38} << 20);
            record("headers", client.Read(3s));
        });
        threads.emplace_back([&] {
            RawTlsKit kit;
            RawTlsClient client(kit, port);
            send(
                client,
                "POST //a/zint/orchel/account/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: "
                "auth_token=probe-burst\r\nTransfer-Encoding: chunked\r\n\r\n",
                [] { return "10000\r\n" + std::string(1u << 16, 'x') + "\r\n"; },
                std::size_t{50} << 20);
            record("chunked", client.Read(3s));
        });
    }
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&, i] {
            RawTlsKit kit;
            RawTlsClient client(kit, port);
            const std::string pad(static_cast<std::size_t>(1u << 20) - 40, 'x');
            const std::string body = R"({"cash_balance":1.0,"pad":")" + pad + "\"}";
            client.Send(GamePost(kSync, "auth_token=probe-full-" + std::to_string(i),
                                 body.substr(0, std::min<std::size_t>(body.size(), 1u << 20))));
            record("full", client.Read(5s));
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::printf("burst");
    for (const auto& [what, count] : seen) {
        std::printf(" %s=%d", what.c_str(), count);
    }
    std::printf("\n");
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_server_probe free-port | slowloris PORT CLIENTS ROUNDS |"
                 " idle PORT CLIENTS SECONDS | burst PORT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto number = [&](std::size_t i, int max) {
        const int value = i < args.size() ? std::atoi(args[i].c_str()) : 0;
        return value >= 1 && value <= max ? value : 0;
    };
    if (args.empty()) {
        return Usage();
    }
    if (args[0] == "free-port") {
        return FreePort();
    }
    const int port = number(1, 65535);
    if (port == 0) {
        return Usage();
    }
    if (args[0] == "slowloris" && number(2, 10000) && number(3, 1000)) {
        return Slowloris(port, number(2, 10000), number(3, 1000));
    }
    if (args[0] == "idle" && number(2, 100000) && number(3, 3600)) {
        return Idle(port, number(2, 100000), number(3, 3600));
    }
    if (args[0] == "burst") {
        return Burst(port);
    }
    return Usage();
}
