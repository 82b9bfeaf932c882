#pragma once

#include <string_view>

namespace wumble {

// The server's resource information (ResourcesHelper): asked once per start by the launch page,
// which holds its progress until the request has ended in any way.
class RemoteResources {
  public:
    static constexpr std::string_view kName = "RemoteResources";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~RemoteResources() = default;
    // Starts the one request of this start; later calls do nothing.
    virtual void RequestResources() = 0;
    // ResourcesHelper.ResourcesInfoLoaded: set once the request has ended, answered or failed.
    virtual bool ResourcesInfoLoaded() = 0;

  protected:
    RemoteResources() = default;
    RemoteResources(const RemoteResources&) = default;
    RemoteResources& operator=(const RemoteResources&) = default;
};

// Without a provider there is nothing to wait for.
class RemoteResources::Null : public RemoteResources {
  public:
    void RequestResources() override {}
    bool ResourcesInfoLoaded() override { return true; }
};

}  // namespace wumble
