#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "server/core/store.hpp"

namespace server {

using Json = nlohmann::ordered_json;

// Application error codes of the answer envelope ("error_code"); 0 is success.
enum ErrorCode : std::int32_t {
    kOk = 0,
    kMissingToken = 1001,
    kNotJson = 1002,
    kBadField = 1003,
    kUnknownPath = 1004,
    kBadMethod = 1005,
    kBodyTooLarge = 1006,
    kHeaderTooLarge = 1007,
    kLengthRequired = 1008,
    kInternal = 1500,
    kInjectedFault = 1599,
    kNoSuchBubble = 2001,
};

// What the endpoints answer from the server's settings rather than from a player's record.
struct ApiSettings {
    // The remote-configuration document: key → value (an empty object without --remote-config).
    Json remoteConfig = Json::object();
    // The fortune creature's bonus configuration; its player count is the store's.
    double bonusValue = 1.0;
    double bonusCash = 1.5;
};

// Reads a remote-configuration document: a regular file of at most 1 MiB holding one JSON
// object. Nothing, with `error` set, otherwise.
[[nodiscard]] std::optional<Json> LoadRemoteConfigDocument(const std::filesystem::path& file,
                                                           std::string& error);

struct ApiResponse {
    int status = 200;  // HTTP status
    std::string body;  // always an envelope
};

struct ApiEndpoint;
class Api;

// One request between its reading and its answer, in steps, so that its store work can run on a
// thread apart from the one that read it: Api::Begin reads and checks the request, Run makes
// its store calls (the player's lookup and the endpoint's), Finish makes the answer.
class ApiCall {
  public:
    // True while Run is still to be called; false when Begin answered already (a bad request,
    // or an endpoint that needs no store).
    [[nodiscard]] bool NeedsStore() const { return pending_; }
    // The store calls. Called once, when NeedsStore.
    void Run();
    // The answer's status and envelope. `stored`: what Run wrote is stored (its transaction
    // committed); otherwise the answer is the store failure, since what it would report may be
    // lost.
    [[nodiscard]] ApiResponse Finish(bool stored = true) const;

  private:
    friend class Api;
    explicit ApiCall(const Api& api) : api_(&api) {}
    void Answer(int status, std::int32_t code, std::string msg);
    void RunEndpoint(std::int64_t playerId);

    const Api* api_;
    const ApiEndpoint* endpoint_ = nullptr;
    bool pending_ = false;
    Json body_;
    std::string token_;
    std::int64_t now_ = 0;
    // The outcome: an error code and message, or kOk and the record.
    int status_ = 200;
    std::int32_t code_ = 0;
    std::string msg_;
    Json data_;
    std::optional<Account> account_;  // the record, when it is an account
};

// The game's endpoints over the store, without HTTP: one call per request. Every answer is the
// envelope {"data": record, "error_code": int, "msg": text}; error answers leave out "data".
// The player is the one whose token the cookie carries; handlers see only that player's id.
// The remote-configuration document (RemoteConfigPath) belongs to no player and needs no token.
class Api {
  public:
    explicit Api(Store& store, ApiSettings settings = {})
        : store_(store), settings_(std::move(settings)) {}

    // `rawPath` as the request line carries it: any number of leading "/" (the client appends
    // paths with and without one to a base URL ending in "/"), no query.
    ApiResponse Handle(std::string_view rawPath, std::string_view cookieHeader,
                       std::string_view body);
    // Handle in steps (see ApiCall): reads the request; a call that needs no store is answered
    // here already. The call refers to this Api, which must outlive it.
    [[nodiscard]] ApiCall Begin(std::string_view rawPath, std::string_view cookieHeader,
                                std::string_view body) const;

    // The resource information answered from now on (its picture URLs complete). Until it is set,
    // or when it is not an object, the answer lists no pictures. Any thread.
    void SetResourceInfo(Json info);

    // The path without its leading slashes: "//a/zint/x" and "/a/zint/x" both give "a/zint/x".
    [[nodiscard]] static std::string_view NormalizePath(std::string_view rawPath);
    [[nodiscard]] static bool IsKnownPath(std::string_view rawPath);

    [[nodiscard]] static std::string Envelope(Json data);
    [[nodiscard]] static std::string ErrorEnvelope(std::int32_t code, std::string_view msg);

    // Bodies nested deeper than this are refused before parsing.
    static constexpr int kMaxJsonDepth = 32;
    // The prize-center content version this server holds.
    static constexpr int kContentVersion = 3;
    // The remote-configuration document's path (without leading "/").
    static constexpr std::string_view kRemoteConfigPath = "a/zint/wumble/remote_config";

  private:
    friend class ApiCall;
    [[nodiscard]] std::shared_ptr<const Json> ResourceInfo() const;

    Store& store_;
    ApiSettings settings_;
    mutable std::mutex resourceMutex_;
    std::shared_ptr<const Json> resourceInfo_;
};

}  // namespace server
