/*
 * Opens web and mail addresses in the user's browser and reads the game's configurable links from
 * a JSON file. IsOpenableAddress is the shared gate: both browsers apply it before opening, and
 * ReadLink applies it before a configured address replaces a default. An accepted address goes to
 * xdg-open through a double fork, or is only logged when there is no window. Reading links does
 * not fail outwardly: whatever cannot be used is logged and its default stays.
 */
#include "platform/browser/system_browser.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"

namespace platform {

namespace {

constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "mailto:"};
constexpr std::uintmax_t kMaxLinksFileBytes = 64 * 1024;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The size test comes first because std::equal reads as many characters of `text` as the
    // prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts are needed because std::tolower is undefined for negative values other
               // than EOF.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The first executable `name` along PATH, looked up before forking: the search allocates, which
// a child of this threaded process must not do. Empty when there is none.
std::string FindOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty PATH entry means the current folder, so "/usr/bin::/bin" tries /usr/bin, then
        // ".", then /bin.
        std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // Tested after the lookup so that the last folder, which has no colon behind it, is tried
        // too.
        if (colon == std::string_view::npos) {
            return {};
        }
        rest.remove_prefix(colon + 1);
    }
}

// Starts `xdg-open url` detached: a child forks the handler and leaves at once, so the game
// reaps its child here and the handler, adopted by init, never lingers as a zombie.
bool StartHandler(const std::string& url) {
    std::string handler = FindOnPath("xdg-open");
    if (handler.empty()) {
        return false;
    }
    // The original descriptor closes at exec, while the copies dup2 makes on the standard streams
    // stay open for the handler.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        return false;
    }
    char program[] = "xdg-open";
    // execv wants writable character pointers, hence the copy, made before the fork because it may
    // allocate. The address travels as one argument, not as part of a shell command line.
    std::string argument = url;
    char* const argv[] = {program, argument.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(devNull);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (::fork() != 0) {
            ::_exit(0);
        }
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::execv(handler.c_str(), argv);
        ::_exit(127);
    }
    ::close(devNull);
    int status = 0;
    // A signal can interrupt the wait; trying again makes sure the child is reaped and `status` is
    // filled in.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // This is the short-lived child's status, not the handler's: true means the launch was handed
    // off, not that a page opened.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Log text of an address that was refused: its first characters, control characters shown as
// '?', so a hostile text cannot forge log lines.
std::string Printable(std::string_view url) {
    constexpr std::size_t kShown = 80;
    std::string shown(url.substr(0, kShown));
    for (char& c : shown) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x7f up are replaced too, so an "é" in UTF-8 shows as two marks.
        if (u < 0x20 || u >= 0x7f) {
            c = '?';
        }
    }
    return url.size() > kShown ? shown + "..." : shown;
}

// `value` arrives holding the default and is overwritten only by an openable address. An absent
// member is passed over silently; an unusable one is logged.
void ReadLink(const nlohmann::json& document, const char* member, std::string& value,
              std::string_view source) {
    const auto found = document.find(member);
    if (found == document.end()) {
        return;
    }
    // The type is tested first because get_ref throws when the member is not a string.
    if (!found->is_string() || !IsOpenableAddress(found->get_ref<const std::string&>())) {
        engine::log::Warn("browser links " + std::string(source) + ": \"" + member +
                          "\" is not an http, https or mailto address; the default stays");
        return;
    }
    value = found->get<std::string>();
}

}  // namespace

bool IsOpenableAddress(std::string_view url) {
    if (url.empty() || url.size() > kMaxAddressLength) {
        return false;
    }
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f;
    });
    if (!printable) {
        return false;
    }
    return std::any_of(kSchemes.begin(), kSchemes.end(), [url](std::string_view scheme) {
        return StartsWithNoCase(url, scheme) && url.size() > scheme.size();
    });
}

bool DesktopBrowser::Open(std::string_view url) {
    if (!IsOpenableAddress(url)) {
        engine::log::Warn("browser: refused \"" + Printable(url) +
                          "\": only http, https and mailto addresses open");
        return false;
    }
    const std::string address(url);
    if (!hasWindow_) {
        engine::log::Info("browser (headless, not opened): " + address);
        // Headless runs report success, so callers act as they would with a window.
        return true;
    }
    if (!StartHandler(address)) {
        engine::log::Warn("browser: xdg-open could not be started for " + address);
        return false;
    }
    engine::log::Info("browser: opened " + address);
    return true;
}

// Applies the same gate as the desktop browser, so `opened` holds accepted addresses only.
bool FakeBrowser::Open(std::string_view url) {
    if (!IsOpenableAddress(url)) {
        return false;
    }
    opened.emplace_back(url);
    return true;
}

BrowserLinks ReadBrowserLinks(const std::filesystem::path& file) {
    BrowserLinks links;
    const engine::paths::FileRead read = engine::paths::ReadRegularFile(file, kMaxLinksFileBytes);
    // A missing file is a normal case and is not logged, unlike one that is there but cannot be
    // used.
    if (read.status == engine::paths::FileRead::Status::Missing) {
        return links;
    }
    if (read.status != engine::paths::FileRead::Status::Read) {
        engine::log::Warn("browser links: " + read.error + "; the default addresses stay");
        return links;
    }
    return ParseBrowserLinks(read.text, file.string());
}

BrowserLinks ParseBrowserLinks(std::string_view text, std::string_view source) {
    BrowserLinks links;
    // The last argument turns exceptions off; malformed text gives a discarded value, which is
    // tested next.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        engine::log::Warn("browser links " + std::string(source) +
                          " cannot be read as a JSON object; the default addresses stay");
        return links;
    }
    // Each link is judged separately, so one bad address leaves the other two in effect.
    ReadLink(document, "privacy_policy", links.privacyPolicy, source);
    ReadLink(document, "user_agreement", links.userAgreement, source);
    ReadLink(document, "feedback", links.feedback, source);
    return links;
}

}  // namespace platform
