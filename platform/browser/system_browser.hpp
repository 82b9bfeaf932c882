#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The desktop's address handler (the phone's system browser): the game's legal and feedback
// pages open there.
namespace platform {

// The longest address handed to the handler.
inline constexpr std::size_t kMaxAddressLength = 2048;

// Whether `url` may be handed to the handler: an address of http, https or mailto (the scheme in
// any case), of printable ASCII without spaces, at most kMaxAddressLength long. Anything else
// (a file path, another scheme, a control character) is refused, so no outside text chooses a
// program or an option of the handler.
[[nodiscard]] bool IsOpenableAddress(std::string_view url);

// Opens addresses with the system's handler.
class SystemBrowser {
  public:
    virtual ~SystemBrowser() = default;
    // Hands `url` to the handler; false when it is not an openable address (logged) or the
    // handler could not be started (logged).
    virtual bool Open(std::string_view url) = 0;

  protected:
    SystemBrowser() = default;
    SystemBrowser(const SystemBrowser&) = default;
    SystemBrowser& operator=(const SystemBrowser&) = default;
};

// The desktop stand-in: with a window, `xdg-open URL` started directly (fork and exec, the address
// as its one argument, never through a shell), its output away from the console's standard
// output, the process reaped at once; without a window (headless runs, scripts) the address is
// only logged. Every address it opens or refuses is logged.
class DesktopBrowser final : public SystemBrowser {
  public:
    explicit DesktopBrowser(bool hasWindow) : hasWindow_(hasWindow) {}
    bool Open(std::string_view url) override;

  private:
    bool hasWindow_;
};

// The scriptable double: notes every openable address it was handed.
class FakeBrowser final : public SystemBrowser {
  public:
    bool Open(std::string_view url) override;
    std::vector<std::string> opened;
};

// The addresses of the game's pages in the browser.
struct BrowserLinks {
    std::string privacyPolicy = "https://wumble.example/legal/privacy";
    std::string userAgreement = "https://wumble.example/legal/terms";
    std::string feedback = "https://wumble.example/feedback";
};

// The settings file of the data folder that overrides the addresses.
inline constexpr const char* kBrowserLinksFile = "links.json";

// Reads the addresses from a JSON object ("privacy_policy", "user_agreement", "feedback", each a
// text). A missing file keeps the defaults; an unreadable file, or a member that is not an
// openable address, is logged and keeps its default.
[[nodiscard]] BrowserLinks ReadBrowserLinks(const std::filesystem::path& file);
// The same over the file's text; `source` names it in the log. Every address it answers is an
// openable one.
[[nodiscard]] BrowserLinks ParseBrowserLinks(std::string_view text, std::string_view source);

}  // namespace platform
