#pragma once

#include <string_view>

namespace wumble {

// The game's pages that open in the system browser, each at an address of the settings.
enum class WebLink { PrivacyPolicy, UserAgreement, Feedback };

// The web view's pages and the system's address handler.
class WebPages {
  public:
    static constexpr std::string_view kName = "WebPages";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~WebPages() = default;
    // The phone page with a source ("check").
    virtual void OpenPhonePage(std::string_view source) = 0;
    virtual void OpenZeroMoneyUrl() = 0;
    virtual void OpenAmazonSignUrl(std::string_view source) = 0;
    virtual void OpenFortuneDogUrl() = 0;
    // A page of the game's own (the settings page's links).
    virtual void OpenWebView(std::string_view url) = 0;
    // Opens an address with the system's handler (mail, browser): Application.OpenURL.
    virtual void OpenURL(std::string_view url) = 0;
    // Opens the configured address of `link` with the system's handler.
    virtual void OpenLink(WebLink link) = 0;

  protected:
    WebPages() = default;
    WebPages(const WebPages&) = default;
    WebPages& operator=(const WebPages&) = default;
};

class WebPages::Null : public WebPages {
  public:
    void OpenPhonePage(std::string_view /*source*/) override {}
    void OpenZeroMoneyUrl() override {}
    void OpenAmazonSignUrl(std::string_view /*source*/) override {}
    void OpenFortuneDogUrl() override {}
    void OpenWebView(std::string_view url) override;
    void OpenURL(std::string_view /*url*/) override {}
    void OpenLink(WebLink link) override;
};

}  // namespace wumble
