#pragma once

#include <string_view>

namespace wumble {

// The notice dialog (NoticeUI) as the board and the router open it. While absent a notice is only
// logged.
class Notices {
  public:
    static constexpr std::string_view kName = "Notices";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Notices() = default;
    // GBUIManager.ShowNotice: `content` may be empty.
    virtual void ShowNotice(std::string_view title, std::string_view content) = 0;
    // GBUIManager.ShowShortNotice.
    virtual void ShowShortNotice(std::string_view content, std::string_view title) = 0;
    // NoticeUI.OpenShortNotice.
    virtual void OpenShortNotice(std::string_view content, std::string_view title,
                                 bool isPositive) = 0;

  protected:
    Notices() = default;
    Notices(const Notices&) = default;
    Notices& operator=(const Notices&) = default;
};

class Notices::Null : public Notices {
  public:
    void ShowNotice(std::string_view title, std::string_view content) override;
    void ShowShortNotice(std::string_view content, std::string_view title) override;
    void OpenShortNotice(std::string_view content, std::string_view title,
                         bool isPositive) override;
};

}  // namespace wumble
