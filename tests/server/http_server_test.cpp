/*
 * Starts real servers on loopback and talks to them over TLS with the engine's own HTTP client, so
 * routing, storage, certificates and injected faults are checked from end to end. Running ties one
 * server to one client that trusts its certificate; a test posts through it, waits for the result
 * and reads the JSON envelope in the body. State lives in a temporary folder, so a restart is
 * tested by ending one Running and building another on the same folder. Tests that expect a server
 * to refuse to start call GameServer::Create themselves and inspect the error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/http/http_client.hpp"
#include "engine/log/log.hpp"
#include "server/core/certificate.hpp"
#include "server/core/game_server.hpp"
#include "tests/server/support.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/main_queue_wait.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using server_test::PostAndWait;
using server_test::TempDir;

// The token is distinctive text because a later test searches the database files for it. Two of
// the paths start with "/" and one does not; after a base ending in "/", the first kind gives a
// double slash and the other a single one.
constexpr const char* kCookie = "auth_token=player-token-5e1f; organic=1";
constexpr const char* kTime = "/a/zint/game/system/current_time";
constexpr const char* kSync = "/a/zint/orchel/account/sync";
constexpr const char* kInfo = "a/zint/orchel/account/info";

// A file that cannot be opened reads as an empty string, so a search in it finds nothing.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the nine permission bits and drops the file type. A failed stat gives 0, which equals none
// of the modes expected below.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777u) : 0u;
}

// A running server in a given data folder and a transport that trusts its certificate.
class Running {
  public:
    explicit Running(const fs::path& dataDir, server::FaultPlan fault = {})
        : server_(Options(dataDir, fault)) {
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow. The client is built after this check since its settings need the certificate of a
        // started server.
        EXPECT_TRUE(server_.Ok()) << server_.Error();
        if (server_.Ok()) {
            engine::HttpSettings settings;
            settings.caFile = server_.CaFile();
            client_ = std::make_unique<engine::HttpClient>(settings);
        }
    }
    ~Running() {
        client_.reset();  // closes kept-alive connections first, so the server stops at once
    }

    // Base URL as the client builds it: ending in "/", paths appended unchanged.
    std::string Base() const { return server_.BaseUrl(); }
    // Blocks until the answer or failure is there, so posts made through it reach the server one
    // after another. The tests of periodic faults depend on that order.
    engine::HttpResult Post(const std::string& path, const std::string& body,
                            const std::string& cookie = kCookie,
                            std::chrono::milliseconds timeout = {}) {
        return PostAndWait(*client_, Base() + path, cookie, body, timeout);
    }
    engine::HttpClient& Client() { return *client_; }
    server::GameServer& Server() { return server_.Server(); }

  private:
    // Static because it runs while server_ is being initialized, before the object is complete.
    // Both delays are 1000 ms: well past the 300 ms of an impatient client, yet short enough for a
    // patient one to wait out.
    static server::ServerOptions Options(const fs::path& dataDir, server::FaultPlan fault) {
        server::ServerOptions options;
        options.dataDir = dataDir;
        options.fault = fault;
        options.faultHold = 1000ms;
        options.slowDelay = 1000ms;
        return options;
    }

    // Declared before client_ so that it outlives it: members are destroyed in reverse order.
    wumble::test::LoopbackServer server_;
    std::unique_ptr<engine::HttpClient> client_;
};

// Text that is not JSON gives a discarded value instead of an exception, so tests can ask whether
// a body was JSON at all.
json Envelope(const engine::HttpResult& result) {
    return json::parse(result.body, nullptr, false);
}

TEST(GameServer, AnswersEnvelopesOverTlsForBothPathForms) {
    TempDir dir;
    Running running(dir.path());
    // "/a/..." after a base ending in "/" is the double slash that the client sends.
    for (const char* path : {kTime, "a/zint/trevan/system/current_time"}) {
        const engine::HttpResult result = running.Post(path, R"({"time_zone":"GMT+08:00"})");
        ASSERT_TRUE(result.Succeeded()) << path << " " << result.error;
        const json answer = Envelope(result);
        EXPECT_EQ(answer["error_code"], 0) << path;
        EXPECT_TRUE(answer["msg"].is_string()) << path;
        EXPECT_TRUE(answer["data"]["timestamp"].is_number_integer()) << path;
        // The timestamp is in whole UTC seconds. The margin of 60 leaves room for a slow run but
        // would catch milliseconds or a local time offset.
        const std::int64_t now = engine::Clock::Instance().NowUtcSeconds();
        EXPECT_NEAR(answer["data"]["timestamp"].get<double>(), static_cast<double>(now), 60.0);
    }
}

TEST(GameServer, KeepsTheSyncedBalanceAcrossRestartsWithoutStoringTheToken) {
    TempDir dir;
    {
        // The block ends this server before the next one opens the same folder, which serves one
        // server at a time.
        Running running(dir.path());
        const engine::HttpResult sync = running.Post(
            kSync, R"({"time_zone":"GMT+08:00","money_balance":0,"cash_balance":42.75,)"
                   R"("spin_balance":0,"max_cash":299})");
        ASSERT_TRUE(sync.Succeeded()) << sync.error;
        EXPECT_EQ(Envelope(sync)["error_code"], 0);
        // A second player with a different balance shows that the stored values are kept apart by
        // token, not just kept.
        const engine::HttpResult other =
            running.Post(kSync, R"({"cash_balance":1.0})", "auth_token=someone-else");
        ASSERT_TRUE(other.Succeeded());
    }
    Running again(dir.path());
    const json mine = Envelope(again.Post(kInfo, "{}"));
    EXPECT_EQ(mine["data"]["cash_balance"], 42.75);
    EXPECT_EQ(mine["data"]["max_cash"], 299);
    const json theirs = Envelope(again.Post(kInfo, "{}", "auth_token=someone-else"));
    EXPECT_EQ(theirs["data"]["cash_balance"], 1.0);
    // SQLite in write-ahead mode can hold recent rows in the "-wal" file before they move to the
    // main one, so both are searched.
    for (const char* file : {"server.sqlite3", "server.sqlite3-wal"}) {
        EXPECT_EQ(ReadFile(dir.path() / file).find("player-token-5e1f"), std::string::npos) << file;
    }
}

TEST(GameServer, TheCookieValueIsTheIdentityAsSentWithoutDecoding) {
    TempDir dir;
    Running running(dir.path());
    ASSERT_TRUE(running.Post(kSync, R"({"cash_balance":7.5})", "auth_token=alice").Succeeded());
    struct IdentityCase {
        const char* cookie;
        double cash;
    };
    // Percent escapes are not decoded: "al%69ce" would become "alice" if they were, and would then
    // read 7.5. As sent, it is another player with a balance of 0. Other cookies around the token
    // change nothing.
    const IdentityCase cases[] = {
        {"auth_token=alice", 7.5},
        {"auth_token=al%69ce", 0.0},
        {"auth_token=alice%20", 0.0},
        {"organic=1; auth_token=alice; bc_v=3", 7.5},
    };
    for (const IdentityCase& c : cases) {
        const json answer = Envelope(running.Post(kInfo, "{}", c.cookie));
        EXPECT_EQ(answer["error_code"], 0) << c.cookie;
        EXPECT_EQ(answer["data"]["cash_balance"], c.cash) << c.cookie;
    }
    // The three players are "alice", "al%69ce" and "alice%20". Asking for info with an unknown
    // token is enough to create one, and repeated requests by "alice" add none.
    EXPECT_EQ(running.Server().GetStore().PlayerCount(), 3);
}

TEST(GameServer, OneClientConnectionServesASessionOfRequests) {
    TempDir dir;
    Running running(dir.path());
    engine::HttpSettings settings;
    settings.caFile = running.Server().CertificateFile().string();
    // One worker makes the requests share one connection: request 0 opens it, and 1 to 19 must
    // report that they reused it. A server that closed after an answer would fail at request 1.
    settings.workers = 1;
    engine::HttpClient client(settings);
    for (int i = 0; i < 20; ++i) {
        const engine::HttpResult result =
            PostAndWait(client, running.Base() + kTime, kCookie, "{}");
        ASSERT_TRUE(result.Succeeded()) << i << " " << result.error;
        EXPECT_EQ(result.reusedConnection, i > 0) << i;
    }
}

TEST(GameServer, BadRequestsGetErrorAnswers) {
    TempDir dir;
    Running running(dir.path());
    struct BadCase {
        const char* what;
        std::string path;
        std::string body;
        std::string cookie;
        long status;
        std::int32_t code;
    };
    // A missing token is answered with HTTP 200 and an error code in the envelope, while the other
    // rows also carry an HTTP error status. The last body is 1,048,576 letters plus 10 bytes of
    // JSON around them, so it is just over the limit.
    const BadCase cases[] = {
        {"no token", kSync, R"({"cash_balance":1})", "organic=1", 200, server::kMissingToken},
        {"not JSON", kSync, "cash=1", kCookie, 400, server::kNotJson},
        {"wrong type", kSync, R"({"cash_balance":true})", kCookie, 400, server::kBadField},
        {"unknown path", "/a/zint/orchel/nothing", "{}", kCookie, 404, server::kUnknownPath},
        {"body over 1 MiB", kSync, R"({"pad":")" + std::string(1u << 20, 'x') + R"("})", kCookie,
         413, server::kBodyTooLarge},
    };
    for (const BadCase& c : cases) {
        const engine::HttpResult result = running.Post(c.path, c.body, c.cookie);
        // Checks that an HTTP answer arrived, not that it was a success, since error statuses are
        // what these rows expect.
        ASSERT_TRUE(result.curlOk) << c.what << " " << result.error;
        EXPECT_EQ(result.status, c.status) << c.what;
        const json answer = Envelope(result);
        EXPECT_EQ(answer["error_code"], c.code) << c.what << " " << result.body;
    }
    // Still serving after all of them.
    EXPECT_TRUE(running.Post(kTime, "{}").Succeeded());
}

TEST(GameServer, GetOnAKnownPathIsNotAllowed) {
    TempDir dir;
    Running running(dir.path());
    std::optional<engine::HttpResult> result;
    // The callback runs from the main queue, so the test has to drain that queue for the result to
    // appear. It writes to a local variable by reference, which is why the wait comes before
    // anything reads it.
    running.Client().Get({running.Base() + kSync, {}, "", {}, false},
                         [&result](engine::HttpResult r) { result = std::move(r); });
    ASSERT_TRUE(wumble::test::DrainMainQueueUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, 405);
    EXPECT_EQ(Envelope(*result)["error_code"], server::kBadMethod);
}

TEST(GameServer, InjectedFaultsReachTheTransport) {
    using server::FaultMode;
    struct FaultCase {
        const char* what;
        server::FaultPlan plan;
        std::chrono::milliseconds clientTimeout;
        bool curlOk;
        bool timedOut;
        long status;
        bool jsonBody;
    };
    // A client timeout of 0 ms sets no short limit, so it outlasts the 1000 ms delay of a slow
    // answer. With 300 ms the client gives up first and reports status 0. Garbage arrives as a
    // normal 200, so just the body gives it away.
    const FaultCase cases[] = {
        {"500", {FaultMode::Status500, 1}, 0ms, true, false, 500, true},
        {"garbage", {FaultMode::Garbage, 1}, 0ms, true, false, 200, false},
        {"timeout", {FaultMode::Timeout, 1}, 300ms, false, true, 0, false},
        {"slow, impatient client", {FaultMode::Slow, 1}, 300ms, false, true, 0, false},
        {"slow, patient client", {FaultMode::Slow, 1}, 0ms, true, false, 200, true},
    };
    for (const FaultCase& c : cases) {
        TempDir dir;
        // A new server for each row starts the fault count afresh.
        Running running(dir.path(), c.plan);
        const engine::HttpResult result = running.Post(kTime, "{}", kCookie, c.clientTimeout);
        EXPECT_EQ(result.curlOk, c.curlOk) << c.what << " " << result.error;
        EXPECT_EQ(result.timedOut, c.timedOut) << c.what;
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(!Envelope(result).is_discarded(), c.jsonBody) << c.what << " " << result.body;
    }
}

// With a period of 2, requests 2 and 4 of the five fail. The requests in between get a normal 200,
// so a fault leaves no lasting effect.
TEST(GameServer, PeriodicFaultHitsEveryNthRequestOnly) {
    TempDir dir;
    Running running(dir.path(), {server::FaultMode::Status500, 2});
    std::vector<long> statuses;
    for (int i = 0; i < 5; ++i) {
        statuses.push_back(running.Post(kTime, "{}").status);
    }
    EXPECT_EQ(statuses, (std::vector<long>{200, 500, 200, 500, 200}));
}

TEST(GameServer, WithoutAFaultPlanEveryRequestIsAnswered) {
    TempDir dir;
    Running running(dir.path());
    for (int i = 0; i < 30; ++i) {
        const engine::HttpResult result = running.Post(kTime, "{}");
        ASSERT_TRUE(result.Succeeded()) << i;
        ASSERT_EQ(Envelope(result)["error_code"], 0) << i;
    }
    // The count equals the number of posts, so neither a hidden retry by the client nor double
    // counting by the server goes unnoticed.
    EXPECT_EQ(running.Server().RequestCount(), 30u);
}

TEST(GameServer, TokensAndBodiesNeverReachTheLog) {
    // Created before the server and the client so that the lines they write from the start are
    // captured.
    engine::log::Capture capture;
    {
        TempDir dir;
        // A period of 3 puts the fault on the third post, so the logging of a faulted request is
        // covered too. The posts carry the secret in the cookie, the query string, a JSON body, a
        // body that is not JSON and a token with a space in it.
        Running running(dir.path(), {server::FaultMode::Status500, 3});
        const std::string secret = "tok-c0ffee-7731";
        const std::string cookie = "auth_token=" + secret + "; organic=1";
        running.Post(kSync, R"({"cash_balance":3.0})", cookie);
        running.Post(kSync + std::string("?auth_token=") + secret, R"({"x":")" + secret + "\"}",
                     cookie);
        running.Post(kSync, "not json " + secret, cookie);  // the fault
        running.Post("/a/zint/unknown", "{}", cookie);
        running.Post(kSync, "{}", "auth_token=" + secret + " x");
        for (const auto& entry : capture.Entries()) {
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
        }
    }
    // Without these checks an empty capture would pass the search above. They show that the
    // server, the client and the creation of a player did write log lines.
    EXPECT_TRUE(capture.Contains(engine::log::Level::Debug, "server POST"));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Debug, "http POST"));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Info, "new player"));
}

TEST(GameServer, ADataFolderServesOneServerAtATime) {
    TempDir dir;
    Running running(dir.path());
    ASSERT_TRUE(running.Post(kSync, R"({"cash_balance":5.0})").Succeeded());
    server::ServerOptions options;
    // Port 0 lets the system choose a free port, so the refusal comes from the shared folder and
    // not from a port clash.
    options.port = 0;
    options.dataDir = dir.path();
    std::string error;
    EXPECT_EQ(server::GameServer::Create(options, error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    // The failed attempt must leave the first server working and its data unchanged.
    const json mine = Envelope(running.Post(kInfo, "{}"));
    EXPECT_EQ(mine["data"]["cash_balance"], 5.0);
}

TEST(Certificate, MadeOncePrivateAndReused) {
    TempDir dir;
    // A subfolder is used so that the server makes the folder itself and its mode can be checked.
    // Mode 0700 shuts other users out of the folder, and 0600 does the same for the files in it.
    const fs::path data = dir.path() / "data";
    std::string first;
    {
        Running running(data);
        ASSERT_TRUE(running.Post(kTime, "{}").Succeeded());
        first = ReadFile(data / "cert.pem");
    }
    EXPECT_EQ(Mode(data), 0700u);
    EXPECT_EQ(Mode(data / "cert.pem"), 0600u);
    EXPECT_EQ(Mode(data / "key.pem"), 0600u);
    EXPECT_EQ(Mode(data / "server.sqlite3"), 0600u);
    Running again(data);
    ASSERT_TRUE(again.Post(kTime, "{}").Succeeded());
    EXPECT_EQ(ReadFile(data / "cert.pem"), first);
    // Guards the comparison above, which two unreadable files would also pass as equal empty
    // strings.
    EXPECT_NE(first.find("BEGIN CERTIFICATE"), std::string::npos);
}

// With the key present and the certificate gone, start must fail and name the missing file. Making
// a new pair would overwrite a key that may still be in use, so the key has to stay byte for byte
// the same.
TEST(Certificate, HalfAPairIsReportedNotReplaced) {
    TempDir dir;
    server::CertificateFiles files;
    std::string error;
    ASSERT_TRUE(server::EnsureSelfSignedCertificate(
        dir.path(), engine::Clock::Instance().NowUtcSeconds(), files, error));
    fs::remove(dir.path() / "cert.pem");
    const std::string key = ReadFile(dir.path() / "key.pem");
    server::ServerOptions options;
    options.port = 0;
    options.dataDir = dir.path();
    EXPECT_EQ(server::GameServer::Create(options, error), nullptr);
    EXPECT_NE(error.find("cert.pem"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.path() / "key.pem"), key);
    EXPECT_FALSE(fs::exists(dir.path() / "cert.pem"));
}

TEST(Certificate, GivenCertificateAndKeyAreUsed) {
    TempDir certDir;
    TempDir dataDir;
    server::CertificateFiles files;
    std::string error;
    ASSERT_TRUE(server::EnsureSelfSignedCertificate(
        certDir.path(), engine::Clock::Instance().NowUtcSeconds(), files, error));
    struct GivenCase {
        fs::path cert;
        fs::path key;
        bool starts;
    };
    // The rows hold paths, not contents, so "other-key.pem" can be named here before it is copied
    // into place below. The refused rows are a certificate with no key, with a key file that does
    // not exist, and with a key that does not belong to it.
    const GivenCase cases[] = {{files.cert, files.key, true},
                               {files.cert, {}, false},
                               {files.cert, certDir.path() / "missing.pem", false},
                               // A certificate with another certificate's key.
                               {files.cert, dataDir.path() / "other-key.pem", false}};
    server::CertificateFiles other;
    TempDir otherDir;
    ASSERT_TRUE(server::EnsureSelfSignedCertificate(
        otherDir.path(), engine::Clock::Instance().NowUtcSeconds(), other, error));
    fs::copy_file(other.key, dataDir.path() / "other-key.pem");
    for (const GivenCase& c : cases) {
        server::ServerOptions options;
        options.port = 0;
        options.dataDir = dataDir.path() / "data";
        options.certFile = c.cert;
        options.keyFile = c.key;
        auto server = server::GameServer::Create(options, error);
        // Bad pairs are already refused by Create, before Start is reached.
        EXPECT_EQ(server != nullptr, c.starts) << c.key << " " << error;
        if (!server) {
            continue;
        }
        ASSERT_TRUE(server->Start(error)) << error;
        EXPECT_EQ(server->CertificateFile(), files.cert);
        // The data folder must not gain a certificate of its own when one was given.
        EXPECT_FALSE(fs::exists(options.dataDir / "cert.pem"));
        engine::HttpSettings settings;
        settings.caFile = files.cert.string();
        engine::HttpClient client(settings);
        const engine::HttpResult result = PostAndWait(
            client, "https://localhost:" + std::to_string(server->Port()) + kTime, kCookie, "{}");
        EXPECT_TRUE(result.Succeeded()) << result.error;
    }
}

}  // namespace
