/*
 * Collects remote configuration values from a local JSON file and an optional server document and
 * merges them key by key. Fetch reads the file at once, then reaches Finish either through the
 * main queue or through the answer of an HTTP request. Finish stamps the status and passes the
 * merged values to FetchEnded before it calls the completion. The continuations share alive_,
 * which the destructor sets to false, so they touch the object only while it exists.
 */
#include "platform/remote_config/desktop_remote_config.hpp"

#include <spdlog/fmt/fmt.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"

namespace platform {

std::optional<RemoteValues> ReadRemoteDocument(std::string_view text, ValueSource source,
                                               std::string_view what) {
    // With exceptions turned off, broken text gives a discarded value instead of throwing.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        engine::log::Error(fmt::format("{} is not a JSON object; its values are ignored", what));
        return std::nullopt;
    }
    // An empty object yields an empty map, not nullopt, so Finish still counts it as an answer.
    RemoteValues values;
    for (const auto& [key, value] : document.items()) {
        if (value.is_null()) {
            engine::log::Warn(fmt::format("{}: {} is null; left out", what, key));
            continue;
        }
        // dump would put quotes around a string, so strings take the other way: both 5 and "5" end
        // up as the text 5, and true as the text true.
        values[key] =
            RemoteValue{value.is_string() ? value.get<std::string>() : value.dump(), source};
    }
    return values;
}

DesktopRemoteConfig::DesktopRemoteConfig(DesktopRemoteConfigSettings settings)
    : settings_(std::move(settings)) {}

// The flag is shared with the queued continuations and outlives the object, so they can still read
// it afterwards.
DesktopRemoteConfig::~DesktopRemoteConfig() {
    *alive_ = false;
}

void DesktopRemoteConfig::CheckAndFixDependencies(DependencyDone done) {
    engine::MainQueue::Instance().Post([alive = alive_, done = std::move(done)] {
        if (*alive && done) {
            done(DependencyStatus::Available);
        }
    });
}

std::optional<RemoteValues> DesktopRemoteConfig::ReadFile() const {
    // With an empty folder the path would be the bare file name, looked up in the working
    // directory.
    if (settings_.dataFolder.empty()) {
        return std::nullopt;
    }
    const auto path = settings_.dataFolder / kRemoteConfigFileName;
    const auto read = engine::paths::ReadRegularFile(path, kMaxRemoteConfigBytes);
    switch (read.status) {
        // The file is optional, so its absence is not logged.
        case engine::paths::FileRead::Status::Missing:
            return std::nullopt;
        case engine::paths::FileRead::Status::Refused:
        case engine::paths::FileRead::Status::Failed:
            engine::log::Error(fmt::format("{} cannot be read ({}); its values are ignored",
                                           kRemoteConfigFileName, read.error));
            return std::nullopt;
        case engine::paths::FileRead::Status::Read:
            break;
    }
    return ReadRemoteDocument(read.text, ValueSource::File, kRemoteConfigFileName);
}

void DesktopRemoteConfig::Fetch(std::chrono::seconds /*cacheExpiration*/, FetchDone done) {
    // Read before the request goes out; later changes to the file count only for the next fetch.
    auto file = ReadFile();
    if (settings_.documentUrl.empty()) {
        // Queued even though the result is already known, so that done never runs inside Fetch.
        engine::MainQueue::Instance().Post(
            [this, alive = alive_, file = std::move(file), done = std::move(done)]() mutable {
                if (*alive) {
                    Finish(std::move(file), std::nullopt, done);
                }
            });
        return;
    }
    // The client is made on the first fetch that has a URL and is kept for later ones.
    if (!client_) {
        engine::HttpSettings http = settings_.http;
        http.workers = 1;
        client_ = std::make_unique<engine::HttpClient>(std::move(http));
    }
    engine::HttpRequest request;
    request.url = settings_.documentUrl;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{}";
    request.timeout = settings_.timeout;
    client_->Post(std::move(request), [this, alive = alive_, file = std::move(file),
                                       done = std::move(done)](engine::HttpResult result) mutable {
        // Must come before any use of this, which may be gone by now.
        if (!*alive) {
            return;
        }
        std::optional<RemoteValues> server;
        if (!result.Succeeded()) {
            engine::log::Warn(fmt::format(
                "The game server's remote configuration did not answer ({}); it adds nothing",
                result.curlOk ? fmt::format("HTTP {}", result.status) : result.error));
        } else {
            // A usable answer looks like {"data":{...},"error_code":0}. A missing error_code reads
            // as -1 and is refused; is_object comes first because contains and value need an
            // object.
            const auto envelope = nlohmann::json::parse(result.body, nullptr, false);
            if (envelope.is_object() && envelope.contains("data") &&
                envelope.value("error_code", -1) == 0) {
                // Turned back into text so that server values go through the same conversion as
                // the file's.
                server = ReadRemoteDocument(envelope["data"].dump(), ValueSource::Server,
                                            "The game server's remote configuration");
            } else {
                engine::log::Error(
                    "The game server's remote configuration is not a successful answer; its "
                    "values are ignored");
            }
        }
        Finish(std::move(file), std::move(server), done);
    });
}

void DesktopRemoteConfig::Finish(std::optional<RemoteValues> file,
                                 std::optional<RemoteValues> server, const FetchDone& done) {
    // Starts from the previous info, so a failure keeps the time of the last success.
    FetchInfo info = Info();
    if (!file && !server) {
        info.lastFetchStatus = LastFetchStatus::Failure;
        info.lastFetchFailureReason = FetchFailureReason::Error;
        FetchEnded({}, info);
        if (done) {
            done(FetchCompletion::Failed);
        }
        return;
    }
    // The file goes in first and the server overwrites it: file {a:1, b:2} and server {b:3, c:4}
    // give a=1, b=3, c=4.
    RemoteValues values = file ? std::move(*file) : RemoteValues{};
    if (server) {
        for (auto& [key, value] : *server) {
            values[key] = std::move(value);
        }
    }
    info.lastFetchStatus = LastFetchStatus::Success;
    info.fetchTimeMs = engine::Clock::Instance().NowUtcMilliseconds();
    // Comes before done, so the completion can already call Activate and read Info.
    FetchEnded(std::move(values), info);
    if (done) {
        done(FetchCompletion::Completed);
    }
}

}  // namespace platform
