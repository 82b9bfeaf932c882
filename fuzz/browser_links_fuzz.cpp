// The browser's addresses read from links.json: any text reads without a fault, and every address
// it answers is one the desktop's handler may be given (http, https or mailto, printable, short).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log/log.hpp"
#include "platform/browser/system_browser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::log::SetSinkLevel(engine::log::Level::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::BrowserLinks links = platform::ParseBrowserLinks(text, "fuzz");
    for (const auto& address : {links.privacyPolicy, links.userAgreement, links.feedback}) {
        if (!platform::IsOpenableAddress(address)) {
            __builtin_trap();
        }
    }
    return 0;
}
