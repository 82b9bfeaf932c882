#pragma once

#include <string_view>

namespace wumble {

// The launch page (Constant.IsLaunchPageEnd).
class LaunchPage {
  public:
    static constexpr std::string_view kName = "LaunchPage";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~LaunchPage() = default;
    // Whether the launch page has ended.
    virtual bool IsLaunchPageEnd() = 0;

  protected:
    LaunchPage() = default;
    LaunchPage(const LaunchPage&) = default;
    LaunchPage& operator=(const LaunchPage&) = default;
};

class LaunchPage::Null : public LaunchPage {
  public:
    bool IsLaunchPageEnd() override { return false; }
};

}  // namespace wumble
