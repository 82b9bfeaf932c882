#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remote_config/remote_config_service.hpp"

namespace platform {

// The scriptable double: the test sets what the dependency check answers and how the next fetch
// ends (its completion, the status it leaves and the values it brings); continuations arrive on
// the main queue, as the service's do.
class FakeRemoteConfig final : public RemoteConfigService {
  public:
    FakeRemoteConfig();
    ~FakeRemoteConfig() override;

    DependencyStatus dependencyStatus = DependencyStatus::Available;
    FetchCompletion completion = FetchCompletion::Completed;
    // The status a fetch leaves behind; fetchTimeMs is taken as given.
    FetchInfo info;
    // What a fetch with a Success status brings.
    RemoteValues remote;
    int dependencyChecks = 0;
    int fetches = 0;

    // remote[key] = text, from the game server.
    void SetRemote(std::string_view key, std::string text,
                   ValueSource source = ValueSource::Server);

    void CheckAndFixDependencies(DependencyDone done) override;
    void Fetch(std::chrono::seconds cacheExpiration, FetchDone done) override;

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
