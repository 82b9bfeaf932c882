#pragma once

#include <string_view>

namespace wumble {

// Remote configuration (RemoteConfigManager), with the in-app defaults while absent.
class RemoteConfig {
  public:
    static constexpr std::string_view kName = "RemoteConfig";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~RemoteConfig() = default;
    // Whether the rating dialog may be shown.
    virtual bool shouldShowEvaluateDialog() = 0;

  protected:
    RemoteConfig() = default;
    RemoteConfig(const RemoteConfig&) = default;
    RemoteConfig& operator=(const RemoteConfig&) = default;
};

class RemoteConfig::Null : public RemoteConfig {
  public:
    bool shouldShowEvaluateDialog() override { return false; }
};

}  // namespace wumble
