#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http/http_client.hpp"
#include "platform/remote_config/remote_config_service.hpp"

namespace platform {

// The file in the data folder whose values override the in-app defaults.
inline constexpr std::string_view kRemoteConfigFileName = "remote_config.json";
// The game server's path of its remote-configuration document (below its base address).
inline constexpr std::string_view kRemoteConfigPath = "a/zint/wumble/remote_config";
// A file or document larger than this is refused.
inline constexpr std::size_t kMaxRemoteConfigBytes = 1u << 20;

struct DesktopRemoteConfigSettings {
    // Where remote_config.json is looked for; empty: no file.
    std::filesystem::path dataFolder;
    // The game server's document (its base address + kRemoteConfigPath); empty: no server.
    std::string documentUrl;
    engine::HttpSettings http;
    std::chrono::milliseconds timeout{10000};
};

// The values of a document: a JSON object whose members are the keys. A string member is its
// text; a number or a flag is its JSON text; an object or an array its compact JSON text; a null
// member is left out (logged). None, logged with `what`, when the text is not a JSON object.
[[nodiscard]] std::optional<RemoteValues> ReadRemoteDocument(std::string_view text,
                                                             ValueSource source,
                                                             std::string_view what);

// The desktop stand-in. Its dependencies are always available. A fetch reads remote_config.json
// of the data folder (when present) and then asks the game server for its document (when a URL
// is set): the server's values override the file's, which override the defaults once activated.
// An unreadable file or document is logged and left out. The fetch completes when at least one
// of them gave values (the missing one simply adds nothing) and fails when neither did; the
// completion and the server's answer arrive on the main thread.
class DesktopRemoteConfig final : public RemoteConfigService {
  public:
    explicit DesktopRemoteConfig(DesktopRemoteConfigSettings settings);
    ~DesktopRemoteConfig() override;

    void CheckAndFixDependencies(DependencyDone done) override;
    void Fetch(std::chrono::seconds cacheExpiration, FetchDone done) override;

  private:
    std::optional<RemoteValues> ReadFile() const;
    void Finish(std::optional<RemoteValues> file, std::optional<RemoteValues> server,
                const FetchDone& done);

    DesktopRemoteConfigSettings settings_;
    std::unique_ptr<engine::HttpClient> client_;
    // Cleared when the stand-in ends, so a completion still queued does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
