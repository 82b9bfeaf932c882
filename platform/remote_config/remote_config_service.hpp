#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the game relies on from a remote-configuration service: a dependency check, in-app
// defaults, a fetch with its completion, the last fetch's status, activation of what was
// fetched, and typed reads of the active values. The desktop build uses DesktopRemoteConfig,
// tests FakeRemoteConfig.
namespace platform {

// The dependency check's answer; only Available (0) lets the service be used.
enum class DependencyStatus : std::int32_t {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

// How a fetch task ended.
enum class FetchCompletion { Completed, Failed, Cancelled };

// The state of the latest fetch, as the service reports it afterwards.
enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct FetchInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    // Milliseconds since 1970 UTC of the latest successful fetch; 0 before one.
    std::int64_t fetchTimeMs = 0;
    // While throttled: when fetches are allowed again, milliseconds since 1970 UTC.
    std::int64_t throttledEndTimeMs = 0;
};

// Where an active value came from: nowhere (the empty value), the in-app defaults, the data
// folder's file, or the game server's document.
enum class ValueSource { Static, Default, File, Server };

[[nodiscard]] std::string_view ValueSourceName(ValueSource source);

struct RemoteValue {
    std::string text;
    ValueSource source = ValueSource::Static;
};

// Fetched or active values by key; each value is a text, as the service keeps it.
using RemoteValues = std::map<std::string, RemoteValue, std::less<>>;

// The service. It keeps the defaults, the values of the latest fetch and the active ones; the
// ways of checking and fetching are its kind's. Every continuation runs on the main thread
// (engine::MainQueue), never inside the call that started it. Main thread only.
class RemoteConfigService {
  public:
    using DependencyDone = std::function<void(DependencyStatus)>;
    using FetchDone = std::function<void(FetchCompletion)>;

    virtual ~RemoteConfigService() = default;
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    virtual void CheckAndFixDependencies(DependencyDone done) = 0;
    // Fetches the values of the remote sources; with a cache expiration of zero the sources are
    // always asked. The fetched values become active only through Activate.
    virtual void Fetch(std::chrono::seconds cacheExpiration, FetchDone done) = 0;

    // The in-app defaults: what a key reads as until a fetched value is activated for it.
    void SetDefaults(const std::map<std::string, std::string, std::less<>>& defaults);
    [[nodiscard]] const FetchInfo& Info() const { return info_; }
    // Makes the latest fetch's values active, at once; false when it brought nothing new.
    bool Activate();

    // The active value of `key`, else its default, else the empty value (source Static).
    [[nodiscard]] RemoteValue GetValue(std::string_view key) const;
    [[nodiscard]] std::string GetString(std::string_view key) const;
    // A value that does not read as the asked type is logged, and the key's default is read
    // instead (0 or false when that does not read either).
    [[nodiscard]] std::int64_t GetLong(std::string_view key) const;
    [[nodiscard]] bool GetBool(std::string_view key) const;
    [[nodiscard]] double GetDouble(std::string_view key) const;

    // The texts as they read: a whole integer (optional sign, digits, surrounding blanks), a
    // flag ("true"/"false", "1"/"0", "yes"/"no", "on"/"off", any case), a finite number.
    [[nodiscard]] static std::optional<std::int64_t> ReadLong(std::string_view text);
    [[nodiscard]] static std::optional<bool> ReadBool(std::string_view text);
    [[nodiscard]] static std::optional<double> ReadDouble(std::string_view text);

  protected:
    RemoteConfigService() = default;

    // For the kinds: the latest fetch ended with these values (they replace the earlier fetch's)
    // and this status.
    void FetchEnded(RemoteValues values, const FetchInfo& info);
    void SetInfo(const FetchInfo& info) { info_ = info; }

  private:
    template <class T>
    T Typed(std::string_view key, std::string_view type,
            std::optional<T> (*read)(std::string_view)) const;

    std::map<std::string, std::string, std::less<>> defaults_;
    RemoteValues fetched_;
    bool fetchedNew_ = false;
    RemoteValues active_;
    FetchInfo info_;
};

}  // namespace platform
