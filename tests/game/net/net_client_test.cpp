// Both request paths and the account sync against the real game server on loopback: an
// ephemeral port, a temporary data folder, its own certificate trusted through the CA setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/main_queue.hpp"
#include "engine/json/json.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/account_sync.hpp"
#include "game/net/http_manager.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_manager.hpp"
#include "platform/android/fake_android_side.hpp"
#include "server/core/fault.hpp"
#include "server/core/game_server.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/main_queue_wait.hpp"
#include "tests/support/memory_prefs.hpp"

namespace wumble {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The log test at the end searches the captured messages for this text.
constexpr const char* kToken = "tok-5ecret-9f8e7d6c";
// Length of one "second" of the retry delays in these tests.
constexpr std::chrono::milliseconds kSecond{20};

// ---- server records read by the tests -------------------------------------------------------

struct TimeData {
    std::int64_t timestamp = 0;
};
WUMBLE_RECORD(TimeData, timestamp)

struct ResourceInfoData {
    std::string name;
    std::int32_t version = 0;
};
WUMBLE_RECORD(ResourceInfoData, name, version)

struct AccountData {
    // Starting at -1 keeps a field that was not filled in apart from a real balance of 0.
    std::int32_t money_balance = -1;
    double cash_balance = -1.0;
    std::int32_t spin_balance = -1;
    std::int32_t max_cash = -1;
    std::int64_t coin_balance = -1;
};
WUMBLE_RECORD(AccountData, money_balance, cash_balance, spin_balance, max_cash, coin_balance)

struct ResourceRequest : NetRequest {
    // The retry tests expect the server to answer with this same name.
    std::string name = "bonus_center";
    std::int32_t version = 0;
};
WUMBLE_NET_REQUEST(ResourceRequest, name, version)

// ---- helpers --------------------------------------------------------------------------------

// Drains for a while so that anything still scheduled (a stray re-send) would have happened.
void Settle(std::chrono::milliseconds span = 10 * kSecond) {
    // Counts sleeps of at least 1 ms, so the default lasts 200 ms or more. That is over three
    // times the longest retry wait in the tables, 3 x 20 = 60 ms. Draining on each round lets a
    // task that is due run at once.
    for (auto waited = 0ms; waited < span; waited += 1ms) {
        engine::MainQueue::Instance().Drain();
        std::this_thread::sleep_for(1ms);
    }
}

// The real delay runner, recording every delay it is asked for.
class RecordingScheduler final : public DelayScheduler {
  public:
    void After(std::chrono::milliseconds delay, std::function<void()> task) override {
        {
            // The lock covers only the push. It is released before the inner scheduler is called,
            // so a task that asks for another delay does not meet a mutex held here.
            const std::lock_guard lock(mutex_);
            delays_.push_back(delay);
        }
        inner_.After(delay, std::move(task));
    }
    // Returns a copy made under the lock, so a concurrent After cannot change the vector while a
    // test compares it.
    std::vector<std::chrono::milliseconds> Delays() {
        const std::lock_guard lock(mutex_);
        return delays_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::chrono::milliseconds> delays_;
    // Declared last and so destroyed first, while the mutex and the list still stand.
    ThreadDelayScheduler inner_;
};

// One in-process game server.
class LiveServer {
  public:
    explicit LiveServer(server::FaultPlan fault = {}, std::chrono::milliseconds hold = 3000ms,
                        std::chrono::milliseconds slow = 300ms)
        : server_{Options(fault, hold, slow)} {
        // A fatal assertion cannot be used in a constructor, so a failed start is only recorded
        // here. Tests follow with ASSERT_TRUE(server.Ok()) to stop.
        EXPECT_TRUE(server_.Ok()) << server_.Error();
    }
    // A server is a local of its test, so this runs before the fixture's TearDown. A later Use
    // configures the context again, as the log test does for its second server.
    ~LiveServer() {
        // The game's kept-alive connections go first, so the server need not wait them out.
        NetContext::Instance().Shutdown();
        server_.Stop();
    }
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    [[nodiscard]] bool Ok() const { return server_.Ok(); }
    [[nodiscard]] std::string Host() const { return server_.Host(); }
    [[nodiscard]] std::string Url() const { return server_.BaseUrl(); }
    [[nodiscard]] std::string Certificate() const { return server_.CaFile(); }
    // Counted by the server. Compared with the fixture's sent list, which is filled on the game's
    // side, it tells requests that arrived from requests that were handed over.
    [[nodiscard]] std::uint64_t Requests() const { return server_.RequestCount(); }

  private:
    // Static, because it runs in the initializer of server_, before the object is complete.
    static server::ServerOptions Options(server::FaultPlan fault, std::chrono::milliseconds hold,
                                         std::chrono::milliseconds slow) {
        server::ServerOptions options;
        options.fault = fault;
        options.faultHold = hold;
        options.slowDelay = slow;
        return options;
    }

    test::LoopbackServer server_;
};

server::FaultPlan Fault(const char* text) {
    // A text that does not parse fails the test, but the function still returns a plan without
    // faults, so the empty optional is not dereferenced.
    const auto plan = server::ParseFaultPlan(text);
    EXPECT_TRUE(plan) << text;
    return plan.value_or(server::FaultPlan{});
}

// A request as the transport was handed it.
struct Sent {
    std::string url;
    std::string cookie;
    std::string contentType;
    std::string body;
    std::chrono::milliseconds timeout{0};
};

template <class T>
struct Outcome {
    // At most one of the two is expected to be filled; while both are empty the promise is still
    // open.
    std::optional<NetResponse<T>> response;
    std::optional<NetError> error;
    [[nodiscard]] bool Settled() const { return response || error; }
};

template <class T>
std::shared_ptr<Outcome<T>> Watch(const Promise<NetResponse<T>>& promise) {
    // Both handlers share ownership of the outcome, so an answer that arrives after the test
    // stopped waiting still writes to live memory.
    auto outcome = std::make_shared<Outcome<T>>();
    promise.Then([outcome](const NetResponse<T>& r) { outcome->response = r; })
        .Catch([outcome](const NetError& e) { outcome->error = e; });
    return outcome;
}

// One event-path result as a callback or a welfare-bus listener saw it.
struct EventSeen {
    std::string via;  // "callback", "error_callback", "bus-success", "bus-fail"
    std::string reqCode;
    std::string text;
    std::string extra;
};

struct BusListener {
    // Borrowed from the test, which must keep the vector alive as long as the connection.
    std::vector<EventSeen>* seen = nullptr;
    std::string name;
    void On(void* sender, const EventArgs* args) {
        EXPECT_EQ(sender, &HttpManager::Instance());
        // The type of the argument record tells success from failure. Any other type fails the
        // test instead of passing unnoticed.
        if (const auto* ok = EventArgsAs<HttpResponseArg>(args)) {
            seen->push_back({"bus-success", name, ok->responseData, ok->extraData});
        } else if (const auto* fail = EventArgsAs<HttpResponseFail>(args)) {
            seen->push_back({"bus-fail", name, fail->errorMsg, fail->extraData});
        } else {
            ADD_FAILURE() << "unexpected argument record";
        }
    }
};

class NetClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prefs_.emplace();
        fakeAndroid_.emplace();
        android = &fakeAndroid_->side();
        android->token = kToken;
        // The version is a process-wide setting that one test changes, so it is remembered here
        // and put back in TearDown.
        previousVersion_ = AppVersionName();
        scene = std::make_unique<engine::Scene>();
        // A fresh manager starts with an empty pool and no open requests. The drain then runs off
        // tasks that an earlier test left on the shared queue.
        HttpManager::DestroyInstance();
        engine::MainQueue::Instance().Drain();
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to go before the fixture does.
        NetContext::Instance().SetSendObserver(nullptr);
        NetContext::Instance().Configure(NetSettings{});
        // The manager goes first, then what is left on the queue is run, and only then is the
        // scene that holds the request workers destroyed.
        HttpManager::DestroyInstance();
        engine::MainQueue::Instance().Drain();
        scene.reset();
        SetAppVersionName(previousVersion_);
        fakeAndroid_.reset();
        prefs_.reset();
    }

    // Points the game at `server` (its certificate trusted unless `caFile` says otherwise).
    void Use(const LiveServer& server, std::optional<std::string> caFile = std::nullopt,
             NetTiming timing = {kSecond, 30000ms, 10000ms}) {
        NetSettings settings;
        // Both hosts name the same server, so a request lands there whichever of the two the game
        // picks.
        settings.server_host_us = server.Host();
        settings.server_host_ap = server.Host();
        // An empty string is a value and passes through; only nullopt falls back to the server's
        // own certificate. The certificate test relies on this to drop the setting.
        settings.ca_file = caFile.value_or(server.Certificate());
        // The timing holds the length of one retry "second", the time limit of the typed path and
        // that of the event path. With the defaults, typed sends show 30000 ms and event sends
        // 10000 ms.
        NetContext::Instance().Configure(settings, timing);
        auto recording = std::make_unique<RecordingScheduler>();
        // The raw pointer is taken before ownership moves to the context. It is valid only until
        // the context is given another scheduler.
        scheduler = recording.get();
        NetContext::Instance().SetScheduler(std::move(recording));
        // Workers left from an earlier Use in the same test are dropped, so counts of the pool
        // start from nothing.
        HttpManager::DestroyInstance();
        sent.clear();
        // Sees each request as it is handed to the transport, before there is an answer. Sends
        // that later time out are therefore counted too.
        NetContext::Instance().SetSendObserver([this](const engine::HttpRequest& request) {
            Sent record;
            record.url = request.url;
            for (const auto& [name, value] : request.headers) {
                // Names are compared exactly, so a cookie sent under another spelling would leave
                // the field empty and fail the cookie checks.
                if (name == "cookie") {
                    record.cookie = value;
                } else if (name == "Content-Type") {
                    record.contentType = value;
                }
            }
            record.body = request.body;
            record.timeout = request.timeout;
            sent.push_back(record);
        });
    }

    template <class T>
    std::shared_ptr<Outcome<T>> Await(const Promise<NetResponse<T>>& promise) {
        auto outcome = Watch(promise);
        // If the wait gives up, the failure is recorded and an outcome with both parts empty comes
        // back. Callers therefore assert on the response or the error before they read it.
        EXPECT_TRUE(test::DrainMainQueueUntil([&] { return outcome->Settled(); }));
        return outcome;
    }

    std::vector<std::chrono::milliseconds> Delays() { return scheduler->Delays(); }

    std::unique_ptr<engine::Scene> scene;
    platform::FakeAndroidSide* android = nullptr;
    RecordingScheduler* scheduler = nullptr;
    std::vector<Sent> sent;

  private:
    std::optional<test::MemoryPrefs> prefs_;
    std::optional<test::FakeAndroid> fakeAndroid_;
    std::string previousVersion_;
};

// ---- typed path -----------------------------------------------------------------------------

TEST_F(NetClientTest, PathIsAppendedToTheBaseUrlUnchanged) {
    LiveServer server;
    ASSERT_TRUE(server.Ok());
    Use(server);
    struct Case {
        const char* path;
        bool explicitUrl;
        const char* serverSaw;
    };
    // The base URL already ends in a slash, and the two are joined as they stand. A path with its
    // own leading slash reaches the server as "//a/zint/...", and the route still answers.
    const Case cases[] = {
        {"a/zint/game/system/current_time", false, "server POST /a/zint/game/system/current_time"},
        {"/a/zint/game/system/current_time", false,
         "server POST //a/zint/game/system/current_time"},
        {"/a/zint/game/system/current_time", true, "server POST //a/zint/game/system/current_time"},
    };
    for (const Case& c : cases) {
        sent.clear();
        engine::log::Capture capture;
        // An empty base URL stands for the configured one; the third case passes the same address
        // explicitly and must give the same result.
        auto outcome = Await(NetManager::Post<TimeData>(
            c.path, NetRequest{}, c.explicitUrl ? server.Url() : std::string()));
        ASSERT_TRUE(outcome->response) << c.path;
        EXPECT_TRUE(outcome->response->IsSucceedAndDataNotNull()) << c.path;
        EXPECT_TRUE(IsServerTimestampInRange(outcome->response->data->timestamp));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].url, server.Url() + c.path);
        EXPECT_EQ(sent[0].contentType, "application/json");
        EXPECT_EQ(sent[0].timeout, 30000ms);
        bool seen = false;
        for (const auto& entry : capture.Entries()) {
            // Searching backwards from position 0 is a test for a prefix. The server runs in this
            // process, so its log lines land in the same capture as the game's.
            seen = seen || entry.message.rfind(std::string(c.serverSaw) + " -> 200", 0) == 0;
        }
        EXPECT_TRUE(seen) << c.serverSaw;
    }
    EXPECT_EQ(NetConstant::URL(), server.Url());
}

TEST_F(NetClientTest, TypedCookieCarriesTokenExtrasAndOrganicFlag) {
    LiveServer server;
    ASSERT_TRUE(server.Ok());
    Use(server);
    struct Case {
        const char* name;
        bool campaign;
        std::optional<CookieDic> extra;
        std::string cookie;
    };
    const std::string token = std::string("auth_token=") + kToken;
    // The cookie keeps a fixed order: the token, then the extras as given, then the organic flag.
    // "z" before "a" shows that the extras are not sorted, and an empty list of extras gives the
    // same text as none.
    const Case cases[] = {
        {"organic, none", false, std::nullopt, token + "; organic=1"},
        {"organic, empty", false, CookieDic{}, token + "; organic=1"},
        {"campaign with bc_v", true, CookieDic{{"bc_v", "3"}}, token + "; bc_v=3; organic=0"},
        {"two extras in order", true, CookieDic{{"z", "1"}, {"a", "2"}},
         token + "; z=1; a=2; organic=0"},
    };
    for (const Case& c : cases) {
        // The stored mark is the reverse of the cookie's flag: 1 here gives organic=0.
        engine::Prefs().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", c.campaign ? 1 : 0);
        sent.clear();
        auto outcome = Await(NetManager::Post<ResourceInfoData>(
            "a/zint/orchel/resources/info", ResourceRequest{}, "", 0, 2, {}, c.extra));
        ASSERT_TRUE(outcome->response) << c.name;
        EXPECT_TRUE(outcome->response->IsSucceed()) << c.name;
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].cookie, c.cookie) << c.name;
        const auto body = engine::json::ParseJson(sent[0].body);
        ASSERT_TRUE(body);
        // The field shared by requests comes before the request's own name and version.
        EXPECT_EQ(body->begin().key(), "time_zone") << c.name;
        EXPECT_EQ((*body)["time_zone"], DeviceTimeZone());
    }
}

TEST_F(NetClientTest, TokenIsFetchedOnceWhenEmptyThenReused) {
    LiveServer server;
    ASSERT_TRUE(server.Ok());
    Use(server);
    // Nothing may be stored yet, or the first request would have no reason to ask the Android
    // side.
    ASSERT_EQ(engine::Prefs().GetString("DeviceInfo"), "");
    const auto tokenCalls = [this] {
        return std::count_if(android->calls.begin(), android->calls.end(), [](const auto& call) {
            return call.name == "getAvailableDeviceInfo";
        });
    };
    for (int i = 0; i < 3; ++i) {
        auto outcome =
            Await(NetManager::Post<TimeData>("a/zint/game/system/current_time", NetRequest{}));
        ASSERT_TRUE(outcome->response);
        // Checked after each of the three requests: the first one stores the token, and the later
        // ones read it from the store.
        EXPECT_EQ(tokenCalls(), 1) << "request " << i;
        EXPECT_EQ(engine::Prefs().GetString("DeviceInfo"), kToken);
    }
    // The semicolon in the expected text proves that the token ends there and has nothing
    // appended.
    EXPECT_THAT(sent[2].cookie, HasSubstr(std::string("auth_token=") + kToken + ";"));
}

// One row of the retry table: what goes into the call, then what server, check and scheduler must
// have seen. delay and delaySeconds are in units of kSecond, so a delay of 3 is a real wait of 60
// ms.
struct RetryCase {
    const char* name;
    const char* fault;  // "" for none
    std::int32_t retries;
    std::int32_t delay;
    // The check answers false on its first `refusals` calls (-1: always), or there is none.
    std::optional<int> refusals;
    std::uint64_t sends;
    int checks;
    std::vector<std::int32_t> delaySeconds;  // every wait asked for, in order
    bool resolved;
    NetError::Kind kind;  // when rejected
};

// GoogleTest finds this by name and prints the case's title; without it the parameter would appear
// as raw bytes.
void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedRetryTest : public NetClientTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(TypedRetryTest, SendsWaitsAndOutcome) {
    const RetryCase& c = GetParam();
    LiveServer server(c.fault[0] == '\0' ? server::FaultPlan{} : Fault(c.fault));
    ASSERT_TRUE(server.Ok());
    Use(server);
    int checks = 0;
    ResponseCheckAction<ResourceInfoData> check;
    // Without refusals the check stays an empty function, which is the "no check" case: the first
    // good answer resolves.
    if (c.refusals) {
        check = [&checks, limit = *c.refusals](const NetResponse<ResourceInfoData>&) {
            ++checks;
            // With a limit of 1 the first call compares 1 > 1 and refuses, and the second compares
            // 2 > 1 and accepts. A limit of -1 fails the first condition and refuses each time.
            return limit >= 0 && checks > limit;
        };
    }
    auto outcome = Await(NetManager::Post<ResourceInfoData>(
        "a/zint/orchel/resources/info", ResourceRequest{}, "", c.retries, c.delay, check));
    // The promise is settled by now. The pause gives a surplus send time to show up in the counts
    // below.
    Settle();
    EXPECT_EQ(server.Requests(), c.sends);
    // Both ends must agree, so no send was lost on the way and none bypassed the observer.
    EXPECT_EQ(sent.size(), c.sends);
    EXPECT_EQ(checks, c.checks);
    std::vector<std::chrono::milliseconds> expected;
    for (const std::int32_t seconds : c.delaySeconds) {
        expected.push_back(seconds * kSecond);
    }
    EXPECT_EQ(Delays(), expected);
    // Fatal on a mismatch, because the branches below dereference the response or the error.
    ASSERT_EQ(outcome->response.has_value(), c.resolved);
    if (c.resolved) {
        EXPECT_TRUE(outcome->response->IsSucceedAndDataNotNull());
        EXPECT_EQ(outcome->response->data->name, "bonus_center");
    } else {
        ASSERT_TRUE(outcome->error);
        // The expected kind has a meaning only for rejected rows; resolved rows leave it at its
        // default.
        EXPECT_EQ(outcome->error->kind, c.kind);
    }
    // Every send of one call carries the same cookie and body.
    for (const Sent& s : sent) {
        EXPECT_EQ(s.cookie, sent.front().cookie);
        EXPECT_EQ(s.body, sent.front().body);
    }
}

// retries counts the sends allowed after the first, and the check is not asked on the last one:
// with 2 and constant refusal there are three sends, two checks, and the third answer resolves. A
// refusal goes on in an inner call with one retry fewer, while a 500 is re-sent on that call's own
// count. So "every-2:500" with 2 retries makes four sends: good but refused, 500, good but
// refused, 500 and rejected. Garbage is not retried.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedRetryTest,
    ::testing::Values(
        RetryCase{"no retries, check never asked", "", 0, 2, -1, 1, 0, {}, true, {}},
        RetryCase{"check always false: three sends, the last resolves",
                  "",
                  2,
                  3,
                  -1,
                  3,
                  2,
                  {3, 3},
                  true,
                  {}},
        RetryCase{"check passes on the second attempt", "", 2, 1, 1, 2, 2, {1}, true, {}},
        RetryCase{"no check: first answer resolves", "", 2, 1, std::nullopt, 1, 0, {}, true, {}},
        RetryCase{"every send 500: three sends one second apart, then rejected",
                  "500",
                  2,
                  1,
                  -1,
                  3,
                  0,
                  {1, 1},
                  false,
                  NetError::Kind::HttpStatus},
        RetryCase{"garbage body rejects at once",
                  "garbage",
                  2,
                  1,
                  -1,
                  1,
                  0,
                  {},
                  false,
                  NetError::Kind::Parse},
        RetryCase{"inner retry rejected rejects the outer promise",
                  "every-2:500",
                  1,
                  1,
                  -1,
                  2,
                  1,
                  {1},
                  false,
                  NetError::Kind::HttpStatus},
        RetryCase{"inner retry re-sends after a 500, then rejected on its last attempt",
                  "every-2:500",
                  2,
                  1,
                  -1,
                  4,
                  2,
                  {1, 1, 1},
                  false,
                  NetError::Kind::HttpStatus},
        RetryCase{"inner retry with a garbage answer",
                  "every-3:garbage",
                  2,
                  1,
                  -1,
                  3,
                  2,
                  {1, 1},
                  false,
                  NetError::Kind::Parse}),
    [](const ::testing::TestParamInfo<RetryCase>& caseInfo) {
        std::string name;
        for (const char* p = caseInfo.param.name; *p != '\0'; ++p) {
            // GoogleTest allows only letters, digits and underscores in test names, so "no
            // retries, check" becomes "no_retries__check". The cast matters because isalnum is
            // undefined for negative values.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST_F(NetClientTest, EachTypedSendTimesOutAsANetworkError) {
    // The server holds its answer for 5000 ms, far beyond the 200 ms limit set below, so the
    // game's side gives up first.
    LiveServer server(Fault("timeout"), 5000ms);
    ASSERT_TRUE(server.Ok());
    Use(server, std::nullopt, NetTiming{kSecond, 200ms, 10000ms});
    auto outcome = Await(
        NetManager::Post<TimeData>("a/zint/game/system/current_time", NetRequest{}, "", 1, 1));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->kind, NetError::Kind::Network);
    // Network covers several failures; this flag is what marks a time-out among them.
    EXPECT_TRUE(outcome->error->timedOut);
    // A time-out is retried as a 500 is: one retry makes two sends with a single wait between
    // them.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(Delays(), std::vector<std::chrono::milliseconds>{kSecond});
}

TEST_F(NetClientTest, UntrustedCertificateIsRefusedBeforeAnyRequestIsServed) {
    LiveServer server;
    // Needed only for its certificate, which is well formed but does not vouch for the first
    // server.
    LiveServer other;
    ASSERT_TRUE(server.Ok() && other.Ok());
    struct Case {
        const char* name;
        std::string caFile;
    };
    const Case cases[] = {{"system authorities", ""},
                          {"another server's certificate", other.Certificate()}};
    for (const Case& c : cases) {
        // Called once per case, because the trusted certificate is part of the settings.
        Use(server, c.caFile);
        auto outcome = Await(
            NetManager::Post<TimeData>("a/zint/game/system/current_time", NetRequest{}, "", 1, 1));
        ASSERT_TRUE(outcome->error) << c.name;
        EXPECT_EQ(outcome->error->kind, NetError::Kind::Network) << c.name;

        std::vector<EventSeen> seen;
        // The same refusal on the event path, which has its own callbacks and error form.
        HttpManager::Instance().DoPostRequest(
            ReqCode::Req_Bonus_Center, engine::json::Json::object(), "x",
            [&](const std::string& r, const std::string& t, const std::string& e) {
                seen.push_back({"callback", r, t, e});
            },
            [&](const std::string& r, const std::string& t, const std::string& e) {
                seen.push_back({"error_callback", r, t, e});
            });
        ASSERT_TRUE(test::DrainMainQueueUntil([&] { return !seen.empty(); })) << c.name;
        EXPECT_EQ(seen[0].via, "error_callback") << c.name;
        // The handshake fails before any HTTP request is exchanged, so neither path may raise the
        // server's count.
        EXPECT_EQ(server.Requests(), 0u) << c.name;
    }
}

TEST_F(NetClientTest, CookieThatWouldSplitAHeaderIsNeverSent) {
    LiveServer server;
    ASSERT_TRUE(server.Ok());
    Use(server);
    // The line break would end the cookie header and start another. The value is not empty, so it
    // is reused from the store and not fetched again.
    engine::Prefs().SetString("DeviceInfo", "abc\r\nX-Injected: 1");
    auto outcome =
        Await(NetManager::Post<TimeData>("a/zint/game/system/current_time", NetRequest{}));
    ASSERT_TRUE(outcome->error);
    // Refused, not Network: the request was turned down before the transport saw it, which the
    // empty sent list confirms below.
    EXPECT_EQ(outcome->error->kind, NetError::Kind::Refused);

    std::vector<EventSeen> seen;
    HttpManager::Instance().DoPostRequest(
        ReqCode::Req_Checkin, engine::json::Json::object(), "", {},
        [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"error_callback", r, t, e});
        });
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return !seen.empty(); }));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(server.Requests(), 0u);
    // The worker must go back to the pool although its request was never sent, or each refusal
    // would use one up.
    EXPECT_EQ(HttpManager::Instance().m_ReqGameObjPool.size(), 1u);
}

// ---- event path -----------------------------------------------------------------------------

TEST_F(NetClientTest, EventCookieAndBodyAsSent) {
    LiveServer server;
    ASSERT_TRUE(server.Ok());
    Use(server);
    // The cookie carries this version with its dots removed: "1.0.5" becomes init_version=105.
    SetAppVersionName("1.0.5");
    engine::Prefs().SetInt("PRIZE_CENTER_VERSION", 3);
    // The mark is set to show a difference between the paths: the event cookie below has no
    // organic field.
    engine::Prefs().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
    engine::json::Json body = engine::json::Json::object();
    body["time_zone"] = "GMT+08:00";
    body["coin_balance"] = 77;
    std::vector<EventSeen> seen;
    HttpManager::Instance().DoPostRequest(
        ReqCode::Req_Coin_Sync, body, "",
        [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"callback", r, t, e});
        });
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, server.Url() + "a/zint/orchel/bonus_center/sync");
    EXPECT_EQ(sent[0].cookie, std::string("auth_token=") + kToken + "; init_version=105; bc_v=3;");
    EXPECT_EQ(sent[0].contentType, "application/json;charset=utf-8");
    // The body goes out exactly as the caller built it, in order of insertion.
    EXPECT_EQ(sent[0].body, R"({"time_zone":"GMT+08:00","coin_balance":77})");
    EXPECT_EQ(sent[0].timeout, 10000ms);
    EXPECT_EQ(seen[0].via, "callback");
    // The callback receives the raw text, so the test parses it itself.
    const auto answer = ParseNetResponse<AccountData>(seen[0].text);
    ASSERT_TRUE(answer && answer->IsSucceed()) << seen[0].text;

    // The server took the event form's token as the same player the typed form names.
    auto info = Await(NetManager::Post<AccountData>("a/zint/orchel/account/info", NetRequest{}));
    ASSERT_TRUE(info->response && info->response->data);
    EXPECT_EQ(info->response->data->coin_balance, 77);
}

struct EventCase {
    const char* name;
    const char* fault;
    // Decides whether both callbacks are passed or neither; without them the result goes to the
    // welfare bus.
    bool callbacks;
    const char* via;
    // Only a part of the text is compared: the answer's code on success, the reason on failure.
    const char* textHas;
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class EventPathTest : public NetClientTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventPathTest, ResultReachesCallbackOrWelfareBus) {
    const EventCase& c = GetParam();
    LiveServer server(c.fault[0] == '\0' ? server::FaultPlan{} : Fault(c.fault));
    ASSERT_TRUE(server.Ok());
    Use(server);
    std::vector<EventSeen> seen;
    // An event carries no request code of its own here; the listener writes the name it was given,
    // so the later comparison holds through the connection made for that code.
    BusListener listener{&seen, std::string(ReqCode::Req_Frag_Reward)};
    // Connected in the callback cases too. A result delivered both ways would then leave two
    // entries and fail the size check.
    auto connection = WelfareCenterEventManager::Instance().Connect(
        ReqCode::Req_Frag_Reward, EventHandler::Bind<&BusListener::On>(listener));
    HttpRequestCallback callback;
    HttpRequestCallback errorCallback;
    if (c.callbacks) {
        callback = [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"callback", r, t, e});
        };
        errorCallback = [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"error_callback", r, t, e});
        };
    }
    engine::json::Json body = engine::json::Json::object();
    body["reward_type"] = "coin";
    HttpManager::Instance().DoPostRequest(ReqCode::Req_Frag_Reward, body, "coin", callback,
                                          errorCallback);
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return !seen.empty(); }));
    // Leaves time for a second delivery or a retry before the counts are compared.
    Settle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].via, c.via);
    EXPECT_EQ(seen[0].reqCode, ReqCode::Req_Frag_Reward);
    EXPECT_EQ(seen[0].extra, "coin");
    EXPECT_THAT(seen[0].text, HasSubstr(c.textHas));
    // No retry on the event path.
    EXPECT_EQ(server.Requests(), 1u);
}

// The case names become test names unchanged, so they may hold only letters, digits and
// underscores. A 500 is a failure on this path, while garbage counts as success, because only the
// transport's result is judged.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventPathTest,
    ::testing::Values(EventCase{"success_to_callback", "", true, "callback", "\"error_code\":0"},
                      EventCase{"success_to_bus", "", false, "bus-success", "\"error_code\":0"},
                      EventCase{"status500_to_error_callback", "500", true, "error_callback",
                                "HTTP status 500"},
                      EventCase{"status500_to_bus", "500", false, "bus-fail", "HTTP status 500"},
                      // The body is handed over unparsed: parsing is the caller's.
                      EventCase{"garbage_to_callback", "garbage", true, "callback", "not JSON"}),
    [](const ::testing::TestParamInfo<EventCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(NetClientTest, EventPathTimeOutIsANetworkError) {
    LiveServer server(Fault("timeout"), 5000ms);
    ASSERT_TRUE(server.Ok());
    // Only the third value, the event path's limit, is shortened; the typed path keeps its 30000
    // ms.
    Use(server, std::nullopt, NetTiming{kSecond, 30000ms, 200ms});
    std::vector<EventSeen> seen;
    HttpManager::Instance().DoPostRequest(
        ReqCode::Req_Bonus_Center, engine::json::Json::object(), "",
        [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"callback", r, t, e});
        },
        [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"error_callback", r, t, e});
        });
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0].via, "error_callback");
    EXPECT_EQ(seen[0].text, "timed out");
    EXPECT_EQ(sent.at(0).timeout, 200ms);
    // No delay was asked for, so the time-out was reported without a retry being planned.
    EXPECT_TRUE(Delays().empty());
}

TEST_F(NetClientTest, TwoRequestsInFlightUseTwoWorkersThatReturnToThePool) {
    // Slow answers keep both requests open long enough to look at the lists while they are in
    // flight.
    LiveServer server(Fault("slow"), 3000ms, 300ms);
    ASSERT_TRUE(server.Ok());
    Use(server);
    HttpManager& manager = HttpManager::Instance();
    int done = 0;
    // Serves as success and as error callback, so done counts finished requests whatever their
    // result.
    const auto count = [&](const std::string&, const std::string&, const std::string&) { ++done; };
    // Counts idle workers as well, since inactive objects stay among the scene's roots. Destroyed
    // ones that have not been removed yet are left out.
    const auto workersInScene = [this] {
        int n = 0;
        for (const auto& root : scene->roots()) {
            n += root->name() == "HttpRequest" && !root->IsDestroyed() ? 1 : 0;
        }
        return n;
    };
    manager.DoPostRequest(ReqCode::Req_Bonus_Center, engine::json::Json::object(), "", count,
                          count);
    manager.DoPostRequest(ReqCode::Req_level_Info, engine::json::Json::object(), "", count, count);
    // The main queue has not been drained since the calls, so neither request can have been
    // finished and moved to the pool yet.
    ASSERT_EQ(manager.m_Requesting.size(), 2u);
    EXPECT_TRUE(manager.m_ReqGameObjPool.empty());
    EXPECT_NE(manager.m_Requesting[0].worker, manager.m_Requesting[1].worker);
    for (const auto& ref : manager.m_Requesting) {
        // State 0 goes with a worker in use and an active object; after the answer it is 1 and the
        // object is inactive.
        EXPECT_EQ(ref.worker->m_state, 0);
        EXPECT_TRUE(ref.worker->gameObject().activeSelf());
        EXPECT_TRUE(ref.worker->gameObject().persistent());
    }
    EXPECT_EQ(workersInScene(), 2);

    // A worker is back in the pool by the time its callback has run, so both lists can be checked
    // straight after the wait.
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return done == 2; }));
    EXPECT_TRUE(manager.m_Requesting.empty());
    ASSERT_EQ(manager.m_ReqGameObjPool.size(), 2u);
    for (const auto& ref : manager.m_ReqGameObjPool) {
        EXPECT_EQ(ref.worker->m_state, 1);
        EXPECT_FALSE(ref.worker->gameObject().activeSelf());
    }

    // The next request reuses an idle worker rather than making a third.
    manager.DoPostRequest(ReqCode::Req_Checkin, engine::json::Json::object(), "", count, count);
    EXPECT_EQ(workersInScene(), 2);
    // One of the two idle workers was taken, which leaves one; the scene's count of two shows that
    // none was created.
    EXPECT_EQ(manager.m_ReqGameObjPool.size(), 1u);
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return done == 3; }));
    EXPECT_EQ(manager.m_ReqGameObjPool.size(), 2u);
}

TEST_F(NetClientTest, AWorkerDestroyedInFlightCallsNothing) {
    LiveServer server(Fault("slow"), 3000ms, 200ms);
    ASSERT_TRUE(server.Ok());
    Use(server);
    int calls = 0;
    const auto count = [&](const std::string&, const std::string&, const std::string&) { ++calls; };
    HttpManager::Instance().DoPostRequest(ReqCode::Req_Bonus_Center, engine::json::Json::object(),
                                          "", count, count);
    // Destroys the worker while the server is still holding back its answer.
    scene.reset();
    // Twice the server's delay of 200 ms, so the answer has come in by the time the calls are
    // counted. The request itself did reach the server.
    Settle(400ms);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(server.Requests(), 1u);
    // Without a scene there is nowhere to put a worker: a failure, not a crash.
    std::vector<EventSeen> seen;
    HttpManager::Instance().DoPostRequest(
        ReqCode::Req_Bonus_Center, engine::json::Json::object(), "", {},
        [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"error_callback", r, t, e});
        });
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return !seen.empty(); }));
    // A request that could not get a worker must not stay in the list of open ones.
    EXPECT_TRUE(HttpManager::Instance().m_Requesting.empty());
}

// ---- account sync ---------------------------------------------------------------------------

TEST_F(NetClientTest, SyncReportsTheBalanceAndTheTruncatedCap) {
    LiveServer server;
    ASSERT_TRUE(server.Ok());
    Use(server);
    engine::log::Capture capture;
    // 12.75 has an exact binary form, so the text sent and the value read back can be compared
    // without a tolerance.
    auto outcome = Await(SyncUserDataToServer(12.75f, 299.0f));
    ASSERT_TRUE(outcome->response);
    EXPECT_TRUE(outcome->response->IsSucceed());
    ASSERT_EQ(sent.size(), 1u);
    // The sync path starts with a slash of its own, and the base URL ends in one, so the address
    // holds two.
    EXPECT_EQ(sent[0].url, server.Url() + "/a/zint/orchel/account/sync");
    // The money and spin balances go out as 0 whatever the caller passes, as the call takes only
    // the cash balance and the cap. The cap is sent as a whole number.
    EXPECT_EQ(sent[0].body, R"({"time_zone":")" + DeviceTimeZone() +
                                R"(","money_balance":0,"cash_balance":12.75,"spin_balance":0,)"
                                R"("max_cash":299})");
    // Await returns once the test's own handlers have run. The log line is written by another
    // handler and may need a further drain.
    EXPECT_TRUE(test::DrainMainQueueUntil(
        [&] { return capture.Contains(engine::log::Level::Info, "syncDataToServer: "); }));
    auto info = Await(NetManager::Post<AccountData>("a/zint/orchel/account/info", NetRequest{}));
    ASSERT_TRUE(info->response && info->response->data);
    EXPECT_DOUBLE_EQ(info->response->data->cash_balance, 12.75);
    EXPECT_EQ(info->response->data->max_cash, 299);
    EXPECT_EQ(info->response->data->money_balance, 0);
}

TEST_F(NetClientTest, SyncFailureIsOnlyLoggedAndNeverRetried) {
    LiveServer server(Fault("500"));
    ASSERT_TRUE(server.Ok());
    Use(server);
    engine::log::Capture capture;
    auto outcome = Await(SyncUserDataToServer(1.0f, 299.0f));
    ASSERT_TRUE(outcome->error);
    // The warning is awaited separately from the rejection, since it need not have been written
    // when the test's handler runs.
    EXPECT_TRUE(test::DrainMainQueueUntil(
        [&] { return capture.Contains(engine::log::Level::Warn, "syncDataToServer failed"); }));
    Settle();
    // A failed sync is sent once; after the pause a retry would have made this 2.
    EXPECT_EQ(server.Requests(), 1u);
}

TEST_F(NetClientTest, SyncOfABalanceThatIsNotANumberSendsNothing) {
    LiveServer server;
    ASSERT_TRUE(server.Ok());
    Use(server);
    // JSON has no form for NaN or infinity, so both must be rejected before a body is built.
    for (const float bad : {std::nanf(""), INFINITY}) {
        auto outcome = Await(SyncUserDataToServer(bad, 299.0f));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->kind, NetError::Kind::Refused);
    }
    // Checked after the loop, so it covers both values at once.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(server.Requests(), 0u);
}

// ---- secrets --------------------------------------------------------------------------------

TEST_F(NetClientTest, TokenAndCookieAppearNowhereInTheLogs) {
    // Opened before the first server starts, so the log lines of starting, serving and stopping
    // are all searched.
    engine::log::Capture capture;
    {
        // Every second request gets a 500. The first typed call therefore succeeds and the second,
        // which has no retries, fails; sync and events follow in the same alternation. Success and
        // failure messages are both produced.
        LiveServer server(Fault("every-2:500"));
        ASSERT_TRUE(server.Ok());
        Use(server);
        auto ok = Await(NetManager::Post<TimeData>("a/zint/game/system/current_time", NetRequest{},
                                                   "", 0, 1, {}, CookieDic{{"bc_v", "3"}}));
        auto failed = Await(
            NetManager::Post<TimeData>("a/zint/game/system/current_time", NetRequest{}, "", 0, 1));
        EXPECT_TRUE(ok->response);
        EXPECT_TRUE(failed->error);
        (void)Await(SyncUserDataToServer(2.0f, 299.0f));
        std::vector<EventSeen> seen;
        // One handler for both results, with an empty via, because only the number of finished
        // requests matters here.
        const auto note = [&](const std::string& r, const std::string& t, const std::string& e) {
            seen.push_back({"", r, t, e});
        };
        HttpManager::Instance().DoPostRequest(ReqCode::Req_Bonus_Center,
                                              engine::json::Json::object(), "", note, note);
        HttpManager::Instance().DoPostRequest(ReqCode::Req_Checkin, engine::json::Json::object(),
                                              "", note, note);
        ASSERT_TRUE(test::DrainMainQueueUntil([&] { return seen.size() == 2; }));
    }
    {
        LiveServer untrusted;
        ASSERT_TRUE(untrusted.Ok());
        // The empty setting leaves only the system's authorities, so the connection fails and its
        // error messages are captured as well.
        Use(untrusted, "");
        auto refused = Await(
            NetManager::Post<TimeData>("a/zint/game/system/current_time", NetRequest{}, "", 1, 1));
        EXPECT_TRUE(refused->error);
    }
    const auto entries = capture.Entries();
    // Guards the loop below, which would pass without checking anything if the capture were empty.
    EXPECT_GT(entries.size(), 5u);
    for (const auto& entry : entries) {
        EXPECT_THAT(entry.message, ::testing::Not(HasSubstr(kToken)));
        // The field names are searched for too, so a cookie printed with its token masked would
        // still be caught.
        EXPECT_THAT(entry.message, ::testing::Not(HasSubstr("auth_token=")));
        EXPECT_THAT(entry.message, ::testing::Not(HasSubstr("organic=")));
    }
}

}  // namespace
}  // namespace wumble
