/*
 * Sends web addresses, and the configured links for privacy policy, user agreement and feedback,
 * to the system browser; the result of opening is dropped, so callers get no sign of failure.
 */
#include "game/launch/browser_pages.hpp"

namespace wumble::launch {

void BrowserPages::OpenURL(std::string_view url) {
    (void)browser_.Open(url);
}

void BrowserPages::OpenLink(WebLink link) {
    switch (link) {
        case WebLink::PrivacyPolicy:
            OpenURL(links_.privacyPolicy);
            return;
        case WebLink::UserAgreement:
            OpenURL(links_.userAgreement);
            return;
        case WebLink::Feedback:
            OpenURL(links_.feedback);
            return;
    }
}

}  // namespace wumble::launch
