/*
 * Runs the HTTP client against servers on this machine to check transfers, certificates,
 * redirects, time-outs, limits, shutdown and logging. A request is handed to the client's workers,
 * and its callback runs only when the test drains the main queue, so a test must keep draining to
 * see a result. The local server records what it receives, which lets tests prove that a request
 * was never sent. Ports that refuse or ignore connections cover the failures before any HTTP is
 * spoken, including whether libcurl gets loaded.
 */
#include "engine/http/http_client.hpp"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "server/core/certificate.hpp"
#include "tests/support/main_queue_wait.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using wumble::test::DrainMainQueueUntil;
using wumble::test::TempDir;

// Turns the asynchronous call into a blocking one: it starts the request and drains the main queue
// until the callback has stored a result. The result is empty if the wait ends without an answer,
// which is why callers check has_value first. Call it on the thread that drains the main queue.
std::optional<engine::HttpResult> Send(engine::HttpClient& client, engine::HttpRequest request,
                                       bool post = true) {
    std::optional<engine::HttpResult> result;
    auto store = [&result](engine::HttpResult r) { result = std::move(r); };
    if (post) {
        client.Post(std::move(request), store);
    } else {
        client.Get(std::move(request), store);
    }
    DrainMainQueueUntil([&] { return result.has_value(); });
    return result;
}

// A small loopback server with the routes these tests need, over TLS (its own self-signed
// certificate) or plain http.
class LocalServer {
  public:
    // The order matters: the certificate files must exist before the TLS server opens them, the
    // routes must be set before listening starts, and the port must be known before a URL can be
    // built.
    LocalServer(bool tls, const fs::path& dir) {
        if (tls) {
            std::string error;
            const bool made = server::EnsureSelfSignedCertificate(
                dir, engine::Clock::Instance().NowUtcSeconds(), files_, error);
            EXPECT_TRUE(made) << error;
            // SSLServer derives from Server, so the routes below are set the same way for both
            // kinds.
            http_ = std::make_unique<httplib::SSLServer>(files_.cert.c_str(), files_.key.c_str());
        } else {
            http_ = std::make_unique<httplib::Server>();
        }
        // An idle connection is given up after one second, so it does not hold a server thread for
        // long.
        http_->set_keep_alive_timeout(1);
        http_->set_tcp_nodelay(true);
        http_->Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            // Recorded before the answer is sent, so a client that has its result also finds its
            // hit counted.
            Record(request);
            response.set_content(request.body, "application/json");
        });
        http_->Post(R"(/status/(\d+))",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        Record(request);
                        // The route matches digits only, so stoi gets a number.
                        response.status = std::stoi(request.matches[1]);
                    });
        http_->Post("/redirect",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        Record(request);
                        // set_redirect answers 302 by default. A client that followed it would
                        // report the status of the second answer instead.
                        response.set_redirect(BaseUrl() + "/echo");
                    });
        http_->Get("/redirect",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       Record(request);
                       response.set_redirect(BaseUrl() + "/arrived");
                   });
        http_->Get("/arrived",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       Record(request);
                       response.set_content("arrived", "text/plain");
                   });
        http_->Post("/hold", [this](const httplib::Request& request, httplib::Response& response) {
            // Must come before the lock below: Record takes the same mutex, which cannot be locked
            // twice by one thread.
            Record(request);
            std::unique_lock lock(mutex_);
            // Holds the answer for two seconds or until the destructor sets stopping_. The mutex
            // is released during the wait, so tests can read the recorded values meanwhile.
            wake_.wait_for(lock, 2s, [this] { return stopping_; });
            response.set_content("late", "text/plain");
        });
        http_->Post("/big", [this](const httplib::Request& request, httplib::Response& response) {
            Record(request);
            // 64 KiB, well above the 1024 bytes that the limit test allows.
            response.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        // The system picks a free port, so parallel runs do not collide. Binding here, before the
        // thread starts, makes the port known at once.
        port_ = http_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_->listen_after_bind(); });
        // Returns only once the server runs, so that the first request and an early stop in the
        // destructor both find it listening.
        while (!http_->is_running()) {
            std::this_thread::sleep_for(1ms);
        }
        // Set in time for the redirect handlers, which read it through BaseUrl: callers learn the
        // port only after the constructor returns.
        tls_ = tls;
    }
    // Releases held requests first, then stops the server and joins its thread. Without the
    // wake-up, a handler in /hold could delay the end by up to two seconds.
    ~LocalServer() {
        {
            // The flag changes under the mutex, so a handler about to wait cannot miss the
            // notification.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        http_->stop();
        thread_.join();
    }

    // The host can be swapped while the port stays, which lets tests reach the same server under a
    // name its certificate lacks or the client's policy refuses.
    std::string BaseUrl(const char* host = "127.0.0.1") const {
        return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_);
    }
    // Empty for a plain http server, which makes no certificate.
    const fs::path& CertFile() const { return files_.cert; }
    int Hits() const { return hits_.load(); }
    // Returns a copy taken under the lock, because server threads may write the next value at any
    // time.
    std::string LastPath() {
        const std::lock_guard lock(mutex_);
        return lastPath_;
    }
    std::string LastCookie() {
        const std::lock_guard lock(mutex_);
        return lastCookie_;
    }
    std::string LastContentType() {
        const std::lock_guard lock(mutex_);
        return lastContentType_;
    }
    std::vector<int> RemotePorts() {
        const std::lock_guard lock(mutex_);
        return remotePorts_;
    }

  private:
    // Called by the route handlers on the server's threads. A request for a path without a route
    // never gets here, so it does not count as a hit.
    void Record(const httplib::Request& request) {
        const std::lock_guard lock(mutex_);
        // Counted while the mutex is held: a test that sees the new count and then asks for the
        // path or a header waits until those are written too.
        hits_.fetch_add(1);
        lastPath_ = request.path;
        lastCookie_ = request.get_header_value("Cookie");
        lastContentType_ = request.get_header_value("Content-Type");
        // The client's own port identifies its TCP connection, so equal entries in a row mean the
        // connection was reused.
        remotePorts_.push_back(request.remote_port);
    }

    server::CertificateFiles files_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    // Atomic because tests poll it without taking the mutex.
    std::atomic<int> hits_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_ and read by the waiting /hold handler.
    bool stopping_ = false;
    std::string lastPath_;
    std::string lastCookie_;
    std::string lastContentType_;
    std::vector<int> remotePorts_;
};

// Gives each test a fresh TLS server with its own certificate in a temporary directory.
class HttpsClientTest : public ::testing::Test {
  protected:
    HttpsClientTest() : server_(true, dir_.path()) {}

    // The certificate is self-signed, so the server's certificate file itself serves as the list
    // of trusted authorities.
    engine::HttpSettings Trusting() const {
        engine::HttpSettings settings;
        settings.caFile = server_.CertFile().string();
        return settings;
    }

    // Declared before server_, whose constructor already uses the path. The directory also
    // outlives the server, as members are destroyed in reverse order.
    TempDir dir_;
    LocalServer server_;
};

TEST_F(HttpsClientTest, PostSendsHeadersAndBodyAndAnswersOnTheMainThread) {
    engine::HttpClient client(Trusting());
    std::optional<engine::HttpResult> result;
    std::thread::id callbackThread;
    engine::HttpRequest request;
    request.url = server_.BaseUrl() + "/echo";
    // The cookie header is written in lower case here and read back as Cookie, since header names
    // ignore case.
    request.headers = {{"Content-Type", "application/json"}, {"cookie", "auth_token=T; organic=1"}};
    request.body = R"({"time_zone":"GMT+08:00"})";
    client.Post(request, [&](engine::HttpResult r) {
        callbackThread = std::this_thread::get_id();
        result = std::move(r);
    });
    // Callbacks run only from the main queue's drain, never from a worker.
    for (int i = 0; i < 20000 && server_.Hits() == 0; ++i) {
        // Waits up to about 20 seconds for the server to see the request, without draining the
        // queue, so the result must still be empty afterwards.
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(DrainMainQueueUntil([&] { return result.has_value(); }));
    // The drain runs on the test's thread, so the callback must have run there too.
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(result->curlOk) << result->error;
    EXPECT_TRUE(result->Succeeded());
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, request.body);
    EXPECT_EQ(server_.LastCookie(), "auth_token=T; organic=1");
    EXPECT_EQ(server_.LastContentType(), "application/json");
}

TEST_F(HttpsClientTest, DoubleSlashPathIsSentAsWritten) {
    engine::HttpClient client(Trusting());
    // The fields are the URL, the headers, the body, the time-out and whether to follow redirects.
    // Leaving the time-out empty sets none.
    const auto result = Send(client, {server_.BaseUrl() + "//echo", {}, "{}", {}, false});
    ASSERT_TRUE(result.has_value());
    // The fixture routes only "/echo", so the double slash reaches the server unchanged.
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(server_.Hits(), 0);
}

// curlOk tells that an HTTP answer arrived, whatever its status. Succeeded also looks at the
// status, so 204 passes while 404, 500 and 503 do not.
TEST_F(HttpsClientTest, HttpStatusesArriveAsCompletedTransfers) {
    engine::HttpClient client(Trusting());
    struct StatusCase {
        int status;
        bool succeeded;
    };
    for (const StatusCase c : {StatusCase{204, true}, StatusCase{404, false},
                               StatusCase{500, false}, StatusCase{503, false}}) {
        const auto result = Send(
            client, {server_.BaseUrl() + "/status/" + std::to_string(c.status), {}, "", {}, false});
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->curlOk) << c.status;
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->Succeeded(), c.succeeded) << c.status;
    }
}

TEST_F(HttpsClientTest, UntrustedOrMismatchedCertificateIsRefused) {
    TempDir other;
    server::CertificateFiles otherFiles;
    std::string error;
    // Made in a directory of its own, so it is a different certificate from the server's.
    ASSERT_TRUE(server::EnsureSelfSignedCertificate(
        other.path(), engine::Clock::Instance().NowUtcSeconds(), otherFiles, error));
    struct TlsCase {
        const char* what;
        std::string caFile;
        std::string host;
    };
    const TlsCase cases[] = {
        {"system bundle only", "", "127.0.0.1"},
        {"another self-signed certificate", otherFiles.cert.string(), "127.0.0.1"},
        // Trusted certificate, but 0.0.0.0 is not among its names: host verification.
        {"name not in the certificate", server_.CertFile().string(), "0.0.0.0"},
    };
    for (const TlsCase& c : cases) {
        engine::HttpSettings settings;
        settings.caFile = c.caFile;
        // The trusted file is part of the settings, so each case builds its own client.
        engine::HttpClient client(settings);
        const auto result =
            Send(client, {server_.BaseUrl(c.host.c_str()) + "/echo", {}, "{}", {}, false});
        ASSERT_TRUE(result.has_value()) << c.what;
        EXPECT_FALSE(result->curlOk) << c.what;
        EXPECT_FALSE(result->error.empty()) << c.what;
        // No HTTP answer was received, so the status stays 0.
        EXPECT_EQ(result->status, 0) << c.what;
    }
    // The handshake fails before the request is sent, so no route was reached in any case.
    EXPECT_EQ(server_.Hits(), 0);
}

TEST_F(HttpsClientTest, PostNeverFollowsARedirect) {
    engine::HttpClient client(Trusting());
    // The last field asks to follow redirects, which a POST must ignore: the 302 itself is the
    // result.
    engine::HttpRequest request{
        server_.BaseUrl() + "/redirect", {{"cookie", "auth_token=T"}}, "{}", {}, true};
    const auto result = Send(client, request);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, 302);
    EXPECT_EQ(server_.Hits(), 1);
    EXPECT_EQ(server_.LastPath(), "/redirect");
}

TEST_F(HttpsClientTest, GetFollowsRedirectsOnlyWhenAskedAndWithoutCookies) {
    struct RedirectCase {
        bool follow;
        bool cookie;
        long status;
        const char* lastPath;
    };
    // A redirect is followed only if the request asks for it and carries no cookie. The third case
    // asks but has a cookie, so it ends with the 302 and the cookie is not sent on to the new
    // address.
    const RedirectCase cases[] = {{true, false, 200, "/arrived"},
                                  {false, false, 302, "/redirect"},
                                  {true, true, 302, "/redirect"}};
    engine::HttpClient client(Trusting());
    for (const RedirectCase& c : cases) {
        engine::HttpRequest request{server_.BaseUrl() + "/redirect", {}, "", {}, c.follow};
        if (c.cookie) {
            request.headers.emplace_back("Cookie", "auth_token=T");
        }
        const auto result = Send(client, request, false);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, c.status) << c.follow << c.cookie;
        // The server is shared by the cases, and this is the path of the latest request, so it
        // tells whether a second one followed.
        EXPECT_EQ(server_.LastPath(), c.lastPath) << c.follow << c.cookie;
    }
}

TEST_F(HttpsClientTest, TimeoutEndsTheRequestAsTimedOut) {
    engine::HttpClient client(Trusting());
    // The route holds its answer for two seconds, so the limit of 300 ms must end the transfer
    // first.
    const auto result = Send(client, {server_.BaseUrl() + "/hold", {}, "{}", 300ms, false});
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->curlOk);
    EXPECT_TRUE(result->timedOut);
    // A refusal is the client's own decision not to send, which is reported apart from a time-out.
    EXPECT_FALSE(result->refused);
}

TEST_F(HttpsClientTest, ResponseLargerThanTheLimitIsAnError) {
    engine::HttpSettings settings = Trusting();
    settings.maxResponseBytes = 1024;
    engine::HttpClient client(settings);
    const auto result = Send(client, {server_.BaseUrl() + "/big", {}, "", {}, false});
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->curlOk);
    // What was received before the limit is not handed out as if it were a whole answer.
    EXPECT_TRUE(result->body.empty());
    EXPECT_NE(result->error.find("limit"), std::string::npos) << result->error;
}

TEST_F(HttpsClientTest, OneWorkerReusesItsConnection) {
    engine::HttpSettings settings = Trusting();
    // With a single worker the requests cannot spread over several connections.
    settings.workers = 1;
    engine::HttpClient client(settings);
    for (int i = 0; i < 5; ++i) {
        const auto result = Send(client, {server_.BaseUrl() + "/echo", {}, "{}", {}, false});
        ASSERT_TRUE(result.has_value() && result->Succeeded());
        // The first request opens the connection and the four after it reuse it.
        EXPECT_EQ(result->reusedConnection, i > 0) << i;
    }
    // Checks the client's claim from the server's side: five requests from one client port came
    // over one connection.
    const std::vector<int> ports = server_.RemotePorts();
    ASSERT_EQ(ports.size(), 5u);
    for (const int port : ports) {
        EXPECT_EQ(port, ports.front());
    }
}

// After Shutdown no callback may run, whether its request was under way or was posted later.
TEST_F(HttpsClientTest, ShutdownAbortsHeldRequestsAndDropsTheirCallbacks) {
    auto client = std::make_unique<engine::HttpClient>(Trusting());
    int called = 0;
    client->Post({server_.BaseUrl() + "/hold", {}, "{}", {}, false},
                 [&called](engine::HttpResult) { ++called; });
    // Shutdown must meet a request that the server already holds, not one still waiting in the
    // client.
    for (int i = 0; i < 20000 && server_.Hits() == 0; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(server_.Hits(), 1);
    client->Shutdown();  // returns although the server still holds the request
    // Posted after the shutdown, so it must be neither sent nor answered. The hit count below
    // stays at 1.
    client->Post({server_.BaseUrl() + "/echo", {}, "{}", {}, false},
                 [&called](engine::HttpResult) { ++called; });
    client.reset();
    // Drains after the client is gone, so a callback left in the queue would run now and be
    // counted.
    engine::MainQueue::Instance().Drain();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(server_.Hits(), 1);
}

TEST_F(HttpsClientTest, CookiesAndBodiesNeverReachTheLog) {
    engine::log::Capture capture;
    engine::HttpClient client(Trusting());
    const std::string secret = "tok-9f8e7d6c5b4a";
    // The routes take different paths through the client: a success, an error status, a redirect
    // that is not followed and a time-out.
    const std::pair<const char*, std::chrono::milliseconds> routes[] = {
        {"/echo", 0ms}, {"/status/500", 0ms}, {"/redirect", 0ms}, {"/hold", 200ms}};
    for (const auto& [route, timeout] : routes) {
        // The token is placed in the query, a header and the body at once, so a leak of any of the
        // three is found.
        engine::HttpRequest request{server_.BaseUrl() + route + "?auth_token=" + secret,
                                    {{"cookie", "auth_token=" + secret}},
                                    R"({"token":")" + secret + R"("})",
                                    timeout,
                                    false};
        ASSERT_TRUE(Send(client, request).has_value()) << route;
    }
    const auto entries = capture.Entries();
    // Without entries the search below would pass while proving nothing.
    EXPECT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    }
    // The route itself is still logged, so only the sensitive parts are kept out.
    EXPECT_TRUE(capture.Contains(engine::log::Level::Debug, "/status/500"));
}

// The same server without TLS, for the rules on plain http. The directory is unused by the server
// here but is needed by its constructor.
class PlainHttpTest : public ::testing::Test {
  protected:
    PlainHttpTest() : server_(false, dir_.path()) {}
    TempDir dir_;
    LocalServer server_;
};

TEST_F(PlainHttpTest, OnlyLoopbackAndOnlyWhenAllowed) {
    struct PlainCase {
        bool allow;
        const char* host;
        bool refused;
    };
    const PlainCase cases[] = {{false, "127.0.0.1", true},
                               {true, "127.0.0.1", false},
                               {true, "localhost", false},
                               // Reaches this machine when connected to, so only the policy
                               // keeps it from being sent.
                               {true, "0.0.0.0", true}};
    for (const PlainCase& c : cases) {
        engine::HttpSettings settings;
        settings.allowLoopbackPlainHttp = c.allow;
        engine::HttpClient client(settings);
        // The server is shared by the cases, so only the difference tells whether this request
        // arrived.
        const int hitsBefore = server_.Hits();
        const auto result = Send(client, {server_.BaseUrl(c.host) + "/echo", {}, "{}", {}, false});
        ASSERT_TRUE(result.has_value()) << c.host;
        EXPECT_EQ(result->refused, c.refused) << c.allow << c.host;
        EXPECT_EQ(result->Succeeded(), !c.refused) << c.allow << c.host;
        // A refused request must not reach the server at all, while an allowed one arrives exactly
        // once.
        EXPECT_EQ(server_.Hits() - hitsBefore, c.refused ? 0 : 1) << c.allow << c.host;
    }
}

// Plain http is refused under the default settings without any network traffic. Even so the
// callback waits for the drain, so callers never see it run inside Post.
TEST_F(PlainHttpTest, RefusedRequestAnswersThroughTheMainQueue) {
    engine::HttpClient client(engine::HttpSettings{});
    bool called = false;
    client.Post({server_.BaseUrl() + "/echo", {}, "{}", {}, false},
                [&called](engine::HttpResult result) {
                    called = true;
                    EXPECT_TRUE(result.refused);
                    EXPECT_NE(result.error.find("http"), std::string::npos);
                });
    EXPECT_FALSE(called);
    EXPECT_TRUE(DrainMainQueueUntil([&] { return called; }));
}

// Whether this process has libcurl mapped.
bool CurlMapped() {
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already mapped. Such a
    // handle adds a reference, which dlclose gives back.
    void* handle = dlopen("libcurl.so.4", RTLD_NOLOAD | RTLD_LAZY);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

// A loopback TCP port that nothing listens on, or one whose listener accepts no more
// connections: its backlog is full, so a new connection waits for an answer that never comes.
class DeadPort {
  public:
    // The port in the address is left at zero, so bind picks a free one and getsockname reads it
    // back. Closing the socket again leaves a port that refuses connections. Keeping it and
    // filling its queue leaves one that does not respond.
    explicit DeadPort(bool listening) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
        if (!listening) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        // A backlog of 0 still lets Linux queue one connection, so two fillers are used to leave
        // no room for the client's.
        EXPECT_EQ(::listen(listener_, 0), 0);
        for (int i = 0; i < 2; ++i) {
            // Non-blocking, as connect could otherwise hang here on the full queue. Its result
            // does not matter, only that the attempt is made.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
            // Kept open until the destructor, so that the fillers go on occupying the queue.
            fillers_.push_back(filler);
        }
    }
    ~DeadPort() {
        for (const int fd : fillers_) {
            ::close(fd);
        }
        // The listener is -1 when the constructor has already closed it.
        if (listener_ >= 0) {
            ::close(listener_);
        }
    }
    // The object owns its descriptors, and a copy would close them a second time.
    DeadPort(const DeadPort&) = delete;
    DeadPort& operator=(const DeadPort&) = delete;

    [[nodiscard]] int Port() const { return port_; }

  private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

struct AbsentServerCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* host;
    bool listening;  // a full listener (the connection times out) instead of none (refused)
    bool curlLoaded;
};

class AbsentServerTest : public ::testing::TestWithParam<AbsentServerCase> {};

// In a process of its own (a death-test child), so that no earlier test has loaded libcurl.
TEST_P(AbsentServerTest, FailsAndLoadsLibcurlOnlyForAHostName) {
    // The threadsafe style starts the test program anew for the child. The fast style would fork
    // this process, and the child would inherit a libcurl that earlier tests had loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const AbsentServerCase& c = GetParam();
    EXPECT_EXIT(
        {
            const DeadPort port(c.listening);
            engine::HttpClient client(engine::HttpSettings{});
            const auto result = Send(client, {std::string("https://") + c.host + ":" +
                                                  std::to_string(port.Port()) + "/echo",
                                              {},
                                              "{}",
                                              200ms,
                                              false});
            int code = 0;
            if (!result || result->curlOk || result->refused || result->error.empty()) {
                // Each failed check sets a bit of its own in the exit code, so a 6 means that both
                // the time-out and the libcurl check failed.
                code |= 1;
            }
            if (result && result->timedOut != c.listening) {
                // A full listener must end in a time-out and a closed port must not, although both
                // are failures of the connection.
                code |= 2;
            }
            if (CurlMapped() != c.curlLoaded) {
                // With a numeric address the failed connection must leave libcurl unloaded, while
                // a host name brings it in.
                code |= 4;
            }
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, AbsentServerTest,
                         ::testing::Values(AbsentServerCase{"Refused", "127.0.0.1", false, false},
                                           AbsentServerCase{"TimedOut", "127.0.0.1", true, false},
                                           AbsentServerCase{"ByName", "localhost", false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Destroying the client must interrupt a worker that is still connecting, and the request's
// callback is dropped.
TEST(HttpClientConnect, ShutdownEndsAConnectionBeingOpened) {
    const DeadPort port(true);
    auto client = std::make_unique<engine::HttpClient>(engine::HttpSettings{});
    bool called = false;
    client->Post(
        {"https://127.0.0.1:" + std::to_string(port.Port()) + "/echo", {}, "{}", {}, false},
        [&called](engine::HttpResult) { called = true; });
    std::this_thread::sleep_for(50ms);  // the worker waits for the connection (no time-out)
    // Only the destruction is timed. The request has no time-out of its own, so finishing within
    // two seconds shows that the client broke off the wait.
    const double before = engine::SteadySeconds();
    client.reset();
    EXPECT_LT(engine::SteadySeconds() - before, 2.0);
    engine::MainQueue::Instance().Drain();
    EXPECT_FALSE(called);
}

}  // namespace
