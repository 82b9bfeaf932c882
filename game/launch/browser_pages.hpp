#pragma once

#include <string_view>

#include "game/services/web_pages.hpp"
#include "platform/browser/system_browser.hpp"

namespace wumble::launch {

// The WebPages provider of the system browser: addresses and the configured links open with the
// system's handler. The in-game pages (the web view) stay as their null object has them.
class BrowserPages final : public WebPages::Null {
  public:
    BrowserPages(platform::SystemBrowser& browser, platform::BrowserLinks links)
        : browser_(browser), links_(std::move(links)) {}

    void OpenURL(std::string_view url) override;
    void OpenLink(WebLink link) override;

  private:
    platform::SystemBrowser& browser_;
    platform::BrowserLinks links_;
};

}  // namespace wumble::launch
