/*
 * Answers dependency checks and fetches through the main queue with whatever its public fields
 * hold. The fields are read when the queued task runs, not at the call, so changes made in between
 * count.
 */
#include "platform/remote_config/fake_remote_config.hpp"

#include <utility>

#include "engine/core/main_queue.hpp"

namespace platform {

FakeRemoteConfig::FakeRemoteConfig() {
    // FetchInfo starts as Pending, and FetchEnded stores values only on Success.
    info.lastFetchStatus = LastFetchStatus::Success;
}

FakeRemoteConfig::~FakeRemoteConfig() {
    *alive_ = false;
}

void FakeRemoteConfig::SetRemote(std::string_view key, std::string text, ValueSource source) {
    remote[std::string(key)] = RemoteValue{std::move(text), source};
}

void FakeRemoteConfig::CheckAndFixDependencies(DependencyDone done) {
    ++dependencyChecks;
    engine::MainQueue::Instance().Post([this, alive = alive_, done = std::move(done)] {
        if (*alive && done) {
            done(dependencyStatus);
        }
    });
}

void FakeRemoteConfig::Fetch(std::chrono::seconds /*cacheExpiration*/, FetchDone done) {
    ++fetches;
    engine::MainQueue::Instance().Post([this, alive = alive_, done = std::move(done)] {
        if (!*alive) {
            return;
        }
        FetchEnded(remote, info);
        if (done) {
            done(completion);
        }
    });
}

}  // namespace platform
