/*
 * Answers the game's JSON requests. Begin finds the endpoint of a path, checks token and body, and
 * returns an ApiCall that either holds its answer already or still needs Run, which identifies the
 * player in the store and calls the handler. Handlers read fields through BodyReader and return an
 * Outcome, which RunEndpoint copies into the call and Finish turns into the response text. Handle
 * does these steps in a row. The resource information can be replaced while requests run, so it is
 * shared through a pointer under a mutex.
 */
#include "server/core/api.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "server/core/cookie.hpp"

namespace server {
namespace {

// Reads optional fields of a request body with their expected JSON types. A missing field gives
// nothing (the endpoint's default applies); a field of the wrong type is remembered as the
// request's error, and the endpoint answers it instead of its record.
class BodyReader {
  public:
    // Only a reference is kept, so the body must outlive the reader; RunEndpoint passes the call's
    // own body_.
    explicit BodyReader(const Json& body) : body_(body) {}

    std::optional<std::string> String(const char* name) {
        const Json* value = Find(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_string()) {
            return Fail(name, "a string");
        }
        return value->get<std::string>();
    }

    // Bounds are inclusive. max must not be negative, since it is cast to unsigned for the first
    // comparison.
    std::optional<std::int64_t> Integer(const char* name, std::int64_t min, std::int64_t max) {
        const Json* value = Find(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        std::int64_t number = 0;
        // Asked first because the parser keeps non-negative integers as unsigned, and
        // is_number_integer is true for those as well.
        if (value->is_number_unsigned()) {
            const auto raw = value->get<std::uint64_t>();
            // Compared before the cast: 18446744073709551615 would otherwise become -1 and could
            // pass as a small number.
            if (raw > static_cast<std::uint64_t>(max)) {
                return Fail(name, "an integer in range");
            }
            number = static_cast<std::int64_t>(raw);
        } else if (value->is_number_integer()) {
            // Reached by negative integers. A value written as 3.0 is a floating-point number in
            // JSON and is refused below.
            number = value->get<std::int64_t>();
        } else {
            return Fail(name, "an integer");
        }
        if (number < min || number > max) {
            return Fail(name, "an integer in range");
        }
        return number;
    }

    std::optional<std::int32_t> Int32(const char* name) {
        // The bounds are those of the 32-bit type, so the cast below loses nothing.
        const auto value = Integer(name, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
        if (!value) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*value);
    }

    // Any finite JSON number (integers included) within [min, max].
    std::optional<double> Number(const char* name, double min, double max) {
        const Json* value = Find(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_number()) {
            return Fail(name, "a number");
        }
        const double number = value->get<double>();
        // A NaN would pass both range comparisons, hence the separate test for finiteness.
        if (!std::isfinite(number) || number < min || number > max) {
            return Fail(name, "a number in range");
        }
        return number;
    }

    std::optional<bool> Bool(const char* name) {
        const Json* value = Find(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_boolean()) {
            return Fail(name, "a boolean");
        }
        return value->get<bool>();
    }

    // The text doubles as the flag, which works because Fail never builds an empty one.
    [[nodiscard]] bool Failed() const { return !error_.empty(); }
    [[nodiscard]] const std::string& Error() const { return error_; }

  private:
    // A null member counts as missing. The pointer leads into the body and holds only while that
    // stays unchanged.
    const Json* Find(const char* name) const {
        const auto it = body_.find(name);
        return it == body_.end() || it->is_null() ? nullptr : &*it;
    }
    // Notes the error and returns nullopt, so a reader can end with it whatever its type. The
    // first error is kept: a wrong "level" followed by a wrong "half" reports "field level must be
    // an integer".
    std::nullopt_t Fail(const char* name, const char* expected) {
        if (error_.empty()) {
            error_ = std::string("field ") + name + " must be " + expected;
        }
        return std::nullopt;
    }

    const Json& body_;
    std::string error_;
};

// What a handler gets for one call. It lives on the stack of RunEndpoint and refers to things
// owned elsewhere, so a handler must not keep it.
struct Context {
    Store& store;
    const ApiSettings& settings;
    std::int64_t playerId;     // 0 on a path that needs no token
    std::int64_t now;          // seconds since 1970 UTC
    const Json* resourceInfo;  // the served resource information, or null
};

// What a handler answers. code decides between record and error, while status is the HTTP status
// and may be 200 for a refusal too. If account is set, it is sent in place of data.
struct Outcome {
    std::int32_t code = kOk;
    std::string msg;
    Json data;  // null: an empty record
    // An account record, made into `data` by ApiCall::Finish: on the thread that answers rather
    // than the store's.
    std::optional<Account> account;
    int status = 200;
};

// With the default status the refusal shows only in the envelope's error_code, as for an unknown
// bubble.
Outcome Failure(std::int32_t code, std::string msg, int status = 200) {
    Outcome outcome;
    outcome.code = code;
    outcome.msg = std::move(msg);
    outcome.status = status;
    return outcome;
}

Outcome StoreFailure() {
    return Failure(kInternal, "store failure", 500);
}

// The member names are what the client receives, so renaming one changes the protocol.
Json AccountRecord(const Account& account) {
    Json data = Json::object();
    data["money_balance"] = account.moneyBalance;
    data["cash_balance"] = account.cashBalance;
    data["spin_balance"] = account.spinBalance;
    data["max_cash"] = account.maxCash;
    data["coin_balance"] = account.coinBalance;
    data["synced_at"] = account.syncedAt;
    return data;
}

// ---- typed path -----------------------------------------------------------------------------

Outcome ResourcesInfo(Context& context, BodyReader& body) {
    (void)body.String("name");
    (void)body.Int32("version");
    (void)body.Bool("latest");
    // The fields were read only to have their types checked; RunEndpoint turns a noted error into
    // the answer, even though this handler reports success.
    Outcome outcome;
    // Only one content version exists, so it answers every asked version and "latest" alike.
    if (context.resourceInfo != nullptr && context.resourceInfo->is_object()) {
        // Copied, because the document is shared with other requests and may not be changed.
        outcome.data = *context.resourceInfo;
        return outcome;
    }
    // data starts as null and becomes an object with the first member written to it.
    outcome.data["name"] = "bonus_center";
    outcome.data["version"] = Api::kContentVersion;
    outcome.data["resources"] = {{"assets", Json::array()}, {"fragments", Json::array()}};
    outcome.data["rule"] = "";
    outcome.data["entrance"] = Json::array();
    return outcome;
}

// A time past January 2038 does not wrap to a negative number: 4000000000 is sent as 2147483647.
Outcome SystemTime(Context& context, BodyReader&) {
    Outcome outcome;
    // The client reads this one as a 32-bit count of seconds.
    outcome.data["timestamp"] = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(context.now, 0, std::numeric_limits<std::int32_t>::max()));
    return outcome;
}

// Unlike SystemTime, this sends the full 64-bit count of seconds.
Outcome GameTime(Context& context, BodyReader&) {
    Outcome outcome;
    outcome.data["timestamp"] = context.now;
    return outcome;
}

// Asks the store for the player count, so its table entry must keep needsToken: endpoints without
// a token are answered on the reading thread.
Outcome BonusConfig(Context& context, BodyReader&) {
    Outcome outcome;
    outcome.data["bonus_value"] = context.settings.bonusValue;
    outcome.data["bonus_cash"] = context.settings.bonusCash;
    // The client reads a 32-bit count.
    outcome.data["user_amount"] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        context.store.PlayerCount(), 0, std::numeric_limits<std::int32_t>::max()));
    return outcome;
}

// Sent as the envelope's "data", the member from which DesktopRemoteConfig takes its values.
Outcome RemoteConfig(Context& context, BodyReader&) {
    Outcome outcome;
    outcome.data = context.settings.remoteConfig;
    return outcome;
}

// Stores the client's balances and answers with the account the store returns. Only cash_balance
// is required; the other fields may be absent and are passed on as such.
Outcome AccountSync(Context& context, BodyReader& body) {
    AccountReport report;
    report.moneyBalance = body.Int32("money_balance");
    // Cash is a small non-negative balance; anything else is a broken report, not stored.
    const auto cash = body.Number("cash_balance", 0.0, 1.0e9);
    report.spinBalance = body.Int32("spin_balance");
    report.maxCash = body.Int32("max_cash");
    // Tested before the missing cash: a cash_balance of the wrong type is empty as well and would
    // otherwise be reported as missing.
    if (body.Failed()) {
        return Failure(kBadField, body.Error(), 400);
    }
    if (!cash) {
        return Failure(kBadField, "field cash_balance is missing", 400);
    }
    report.cashBalance = *cash;
    // The time is the server's, taken when the request was accepted, not one sent by the client.
    report.syncedAt = context.now;
    const auto account = context.store.SyncAccount(context.playerId, report);
    if (!account) {
        return StoreFailure();
    }
    Outcome outcome;
    outcome.account = account;
    return outcome;
}

Outcome AccountInfo(Context& context, BodyReader&) {
    const auto account = context.store.LoadAccount(context.playerId);
    if (!account) {
        return StoreFailure();
    }
    Outcome outcome;
    outcome.account = account;
    return outcome;
}

Outcome SpinBonus(Context&, BodyReader& body) {
    (void)body.String("cash_balance");
    (void)body.String("spin_balance");
    (void)body.String("delta");
    (void)body.String("tag");
    // The fields are checked for type only and nothing is stored; the null data goes out as an
    // empty object.
    return Outcome{};
}

// Stores a redeem request for the player and answers with an empty record. All checks precede the
// store call, because RunEndpoint looks for field errors only after the handler has run.
Outcome SubmitRedeem(Context& context, BodyReader& body) {
    const auto account = body.String("account_name");
    const auto dollars = body.Number("dollar_value", 0.0, 1.0e9);
    const auto cash = body.Number("cash_balance", 0.0, 1.0e9);
    if (body.Failed()) {
        return Failure(kBadField, body.Error(), 400);
    }
    // A missing name is caught first, so the later tests may dereference it.
    if (!account || account->empty() || account->size() > 320) {
        return Failure(kBadField, "field account_name must be 1 to 320 characters", 400);
    }
    // Amounts left out are stored as 0; only the name is required.
    RedeemRequest request{*account, dollars.value_or(0.0), cash.value_or(0.0)};
    if (!context.store.AddRedeemRequest(context.playerId, request, context.now)) {
        return StoreFailure();
    }
    return Outcome{};
}

// ---- prize center (typed and event paths) ---------------------------------------------------
// The prize list, bubbles and tasks come with a later feature; until then the answers are the
// valid empty records that the client reads without error.

Outcome FragReward(Context&, BodyReader& body) {
    (void)body.String("reward_type");
    (void)body.Int32("bonus_group");
    Outcome outcome;
    outcome.data["watch_ad"] = false;
    outcome.data["daily_reward_num"] = 0;
    outcome.data["reward"] = Json::array();
    return outcome;
}

Outcome BonusCenterInfo(Context&, BodyReader& body) {
    (void)body.Bool("with_bubble");
    (void)body.Int32("bonus_group");
    Outcome outcome;
    outcome.data["fragments"] = Json::array();
    outcome.data["bubble_list"] = Json::array();
    outcome.data["daily_reward_num"] = 0;
    return outcome;
}

Outcome CheckIn(Context&, BodyReader& body) {
    (void)body.Number("premalloc_id", std::numeric_limits<double>::lowest(),
                      std::numeric_limits<double>::max());
    // The range covers all finite doubles, so any number is accepted and its value is not used.
    Outcome outcome;
    outcome.data["days"] = 0;
    outcome.data["reward"] = Json::array();
    return outcome;
}

Outcome TaskReward(Context&, BodyReader& body) {
    const auto name = body.String("task_name");
    Outcome outcome;
    outcome.data["reward"] = Json::array();
    // The asked name is echoed, or an empty text when none came. The nested braces become a JSON
    // object because each inner pair starts with a text.
    outcome.data["task_info"] = {{"cond_type", ""}, {"cond_value", 0}, {"name", name.value_or("")},
                                 {"title", ""},     {"times", 0},      {"total", 0}};
    return outcome;
}

Outcome ClaimGift(Context&, BodyReader& body) {
    (void)body.Int32("fragment_type");
    (void)body.Int32("bonus_group");
    Outcome outcome;
    outcome.data["fragment"] = Json::array();
    return outcome;
}

Outcome BubbleReward(Context&, BodyReader& body) {
    (void)body.String("group");
    (void)body.Int32("premalloc_id");
    (void)body.Int32("bonus_group");
    // Checked here because RunEndpoint replaces only a success with the field error; without this,
    // a wrong type would be answered as an unknown bubble.
    if (body.Failed()) {
        return Failure(kBadField, body.Error(), 400);
    }
    // No bubble has been handed out, so none can be popped.
    return Failure(kNoSuchBubble, "no such bubble");
}

Outcome LevelReward(Context&, BodyReader& body) {
    (void)body.Int32("level");
    (void)body.Int32("premalloc_id");
    return Outcome{};
}

Outcome LevelInfo(Context&, BodyReader&) {
    return Outcome{};
}

Outcome ClaimCash(Context&, BodyReader& body) {
    (void)body.Int32("level");
    (void)body.Bool("half");
    return Outcome{};
}

// Stores the coin balance and echoes it. The range starts at 0, so -1 is refused, and ends at the
// largest signed 64-bit number.
Outcome CoinSync(Context& context, BodyReader& body) {
    const auto coins = body.Integer("coin_balance", 0, std::numeric_limits<std::int64_t>::max());
    // Must come before the save: RunEndpoint would report a field error such as a bad time_zone
    // too, but only once the balance had been stored.
    if (body.Failed()) {
        return Failure(kBadField, body.Error(), 400);
    }
    if (!coins) {
        return Failure(kBadField, "field coin_balance is missing", 400);
    }
    if (!context.store.SaveCoinBalance(context.playerId, *coins)) {
        return StoreFailure();
    }
    Outcome outcome;
    outcome.data["coin_balance"] = *coins;
    return outcome;
}

}  // namespace

// One row of the endpoint table. A row that leaves out the last member requires a token.
struct ApiEndpoint {
    std::string_view path;  // without leading "/"
    Outcome (*handler)(Context&, BodyReader&);
    // An endpoint without a token makes no store call: it is answered on the reading thread.
    bool needsToken = true;
};

namespace {

// Paths are compared exactly and after NormalizePath, so an entry that began with a slash would
// never match.
constexpr ApiEndpoint kEndpoints[] = {
    {"a/zint/orchel/resources/info", &ResourcesInfo},
    {"a/zint/trevan/system/current_time", &SystemTime},
    {"a/zint/game/system/current_time", &GameTime},
    {"a/zint/wumble/xtra/bonus_config", &BonusConfig},
    {"a/zint/orchel/account/sync", &AccountSync},
    {"a/zint/orchel/account/info", &AccountInfo},
    {"a/zint/plindar/account/xbonus", &SpinBonus},
    {"a/zint/orchel/bonus_center/submit_redeem", &SubmitRedeem},
    {"a/zint/orchel/bonus_center/info", &BonusCenterInfo},
    {"a/zint/orchel/bonus_center/checkin", &CheckIn},
    {"a/zint/orchel/bonus_center/task_reward", &TaskReward},
    {"a/zint/orchel/bonus_center/frag_reward", &FragReward},
    {"a/zint/orchel/bonus_center/claim_gift", &ClaimGift},
    {"a/zint/orchel/bonus_center/bubble_reward", &BubbleReward},
    {"a/zint/orchel/bonus_center/claim_reward", &LevelReward},
    {"a/zint/orchel/bonus_center/game_reward_info", &LevelInfo},
    {"a/zint/orchel/bonus_center/claim_cash", &ClaimCash},
    {"a/zint/orchel/bonus_center/sync", &CoinSync},
    {Api::kRemoteConfigPath, &RemoteConfig, false},
};

// The result points into the constant table, so a call can keep it for as long as it likes.
const ApiEndpoint* FindEndpoint(std::string_view path) {
    for (const ApiEndpoint& endpoint : kEndpoints) {
        if (endpoint.path == path) {
            return &endpoint;
        }
    }
    return nullptr;
}

// Nesting depth of a JSON text, counting brackets outside strings. Cheap guard against bodies
// built to exhaust the parser.
bool DepthWithin(std::string_view text, int limit) {
    // "[[1]]" reaches depth 2, so a limit of 1 stops at the second bracket. Whether brackets match
    // is left to the parser.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets within strings do not nest: {"a":"[[["} has depth 1.
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string, while the quote after an escaped backslash does.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

// Loads the document that the remote configuration endpoint serves. The file may hold at most
// 1048576 bytes; error is written only when nullopt is returned.
std::optional<Json> LoadRemoteConfigDocument(const std::filesystem::path& file,
                                             std::string& error) {
    const auto read = engine::paths::ReadRegularFile(file, std::size_t{1} << 20);
    if (read.status != engine::paths::FileRead::Status::Read) {
        error = read.status == engine::paths::FileRead::Status::Missing
                    ? "remote configuration " + file.string() + " does not exist"
                    : "remote configuration " + read.error;
        return std::nullopt;
    }
    Json document = Json::parse(read.text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = "remote configuration " + file.string() + " is not a JSON object";
        return std::nullopt;
    }
    return document;
}

// Removes all leading slashes, so "//a/b" becomes "a/b". The result is a view into the caller's
// text and must not outlive it.
std::string_view Api::NormalizePath(std::string_view rawPath) {
    while (!rawPath.empty() && rawPath.front() == '/') {
        rawPath.remove_prefix(1);
    }
    return rawPath;
}

bool Api::IsKnownPath(std::string_view rawPath) {
    return FindEndpoint(NormalizePath(rawPath)) != nullptr;
}

std::string Api::Envelope(Json data) {
    Json envelope = Json::object();
    envelope["data"] = std::move(data);
    envelope["error_code"] = static_cast<std::int32_t>(kOk);
    envelope["msg"] = "ok";
    return envelope.dump();
}

// Has no "data" member, so a client can tell a refusal by its absence as well as by the code.
std::string Api::ErrorEnvelope(std::int32_t code, std::string_view msg) {
    Json envelope = Json::object();
    envelope["error_code"] = code;
    envelope["msg"] = std::string(msg);
    return envelope.dump();
}

void Api::SetResourceInfo(Json info) {
    // Built before the lock is taken, so readers do not wait for it. A request that already holds
    // the previous document keeps it alive until it is done.
    auto held = std::make_shared<const Json>(std::move(info));
    const std::lock_guard lock(resourceMutex_);
    resourceInfo_ = std::move(held);
}

std::shared_ptr<const Json> Api::ResourceInfo() const {
    const std::lock_guard lock(resourceMutex_);
    return resourceInfo_;
}

// The whole way on one thread. Run is skipped when Begin has already settled the answer.
ApiResponse Api::Handle(std::string_view rawPath, std::string_view cookieHeader,
                        std::string_view body) {
    ApiCall call = Begin(rawPath, cookieHeader, body);
    if (call.NeedsStore()) {
        call.Run();
    }
    return call.Finish();
}

// Does everything that needs no store. The first check that fails settles the answer, in the order
// path, token, nesting, JSON.
ApiCall Api::Begin(std::string_view rawPath, std::string_view cookieHeader,
                   std::string_view body) const {
    ApiCall call(*this);
    call.endpoint_ = FindEndpoint(NormalizePath(rawPath));
    if (call.endpoint_ == nullptr) {
        call.Answer(404, kUnknownPath, "unknown path");
        return call;
    }
    const auto cookies = ParseCookieHeader(cookieHeader);
    const auto token = CookieValue(cookies, "auth_token");
    // A missing token is answered with HTTP 200, and the refusal stands in error_code. The test of
    // token comes before its dereference.
    if (call.endpoint_->needsToken && (!token || !IsAcceptableToken(*token))) {
        call.Answer(200, kMissingToken, "missing auth_token");
        return call;
    }
    // Must precede the parse, which is what the depth limit protects.
    if (!DepthWithin(body, kMaxJsonDepth)) {
        call.Answer(400, kNotJson, "body nested too deeply");
        return call;
    }
    call.body_ = Json::parse(body, nullptr, false);
    if (call.body_.is_discarded() || !call.body_.is_object()) {
        call.Answer(400, kNotJson, "body is not a JSON object");
        return call;
    }
    // Taken once, so a call that waits for the store still carries the time of its arrival.
    call.now_ = engine::Clock::Instance().NowUtcSeconds();
    if (!call.endpoint_->needsToken) {
        // Answered right here with player id 0; pending_ is not set, so Run is not needed.
        call.RunEndpoint(0);
        return call;
    }
    // The call may run after the header's text is gone, so it keeps its own copy.
    call.token_ = std::string(*token);
    call.pending_ = true;
    return call;
}

void ApiCall::Answer(int status, std::int32_t code, std::string msg) {
    status_ = status;
    code_ = code;
    msg_ = std::move(msg);
}

// Does the part that needs the store. A token not seen before can create a player, so even a
// reading endpoint may write.
void ApiCall::Run() {
    pending_ = false;
    const auto player = api_->store_.Identify(token_, now_);
    if (!player) {
        Answer(500, kInternal, "store failure");
        return;
    }
    // The log names the new id and leaves out the token.
    if (player->created) {
        engine::log::Info(fmt::format("server: new player {}", player->id));
    }
    RunEndpoint(player->id);
}

void ApiCall::RunEndpoint(std::int64_t playerId) {
    // The reader is fresh for each call, and time_zone is type-checked for every endpoint before
    // its handler runs.
    BodyReader reader(body_);
    (void)reader.String("time_zone");
    // Only the resource information reads it, so no other request takes the lock.
    const std::shared_ptr<const Json> resources =
        endpoint_->handler == &ResourcesInfo ? api_->ResourceInfo() : nullptr;
    // The context holds a bare pointer; the local shared_ptr keeps the document alive through the
    // handler, even if SetResourceInfo replaces it meanwhile.
    Context context{api_->store_, api_->settings_, playerId, now_, resources.get()};
    Outcome outcome = endpoint_->handler(context, reader);
    // Overrules a success when a field had the wrong type. The handler has already run by then, so
    // those that store data check Failed themselves.
    if (outcome.code == kOk && reader.Failed()) {
        outcome = Failure(kBadField, reader.Error(), 400);
    }
    Answer(outcome.status, outcome.code, std::move(outcome.msg));
    data_ = std::move(outcome.data);
    account_ = outcome.account;
}

// Builds the response from what the call holds, without touching the store. With stored false the
// answer is a 500, whatever the handler returned.
ApiResponse ApiCall::Finish(bool stored) const {
    if (!stored) {
        return ApiResponse{500, Api::ErrorEnvelope(kInternal, "store failure")};
    }
    if (code_ != kOk) {
        return ApiResponse{status_, Api::ErrorEnvelope(code_, msg_)};
    }
    // Comes before data_, which the account handlers leave null.
    if (account_) {
        return ApiResponse{status_, Api::Envelope(AccountRecord(*account_))};
    }
    // A handler that set no data still sends "data":{}, so the client finds an object there.
    return ApiResponse{status_, Api::Envelope(data_.is_null() ? Json::object() : data_)};
}

}  // namespace server
