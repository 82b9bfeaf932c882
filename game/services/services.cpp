/*
 * Keeps one table of the service interfaces and drives both the bulk reset and the `services`
 * console command from it, so the two cover the same set in the same order. Each row points at
 * static functions of Service<I>, so the installed state is read when asked for, not when the
 * table is built. The null answers of notices and web pages defined here write to the log instead
 * of opening anything.
 */
#include "game/services/services.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "engine/console/command_registry.hpp"
#include "engine/log/log.hpp"
#include "game/services/account_sync.hpp"
#include "game/services/ads.hpp"
#include "game/services/board_slots.hpp"
#include "game/services/boosts.hpp"
#include "game/services/city_switch.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/device_info.hpp"
#include "game/services/experiments.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/game_context.hpp"
#include "game/services/haptics.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/notices.hpp"
#include "game/services/prize_center.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/remote_resources.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "game/services/tasks.hpp"
#include "game/services/tutorial.hpp"
#include "game/services/web_pages.hpp"

namespace wumble {

namespace {

// Hides the interface type behind plain function pointers, so that one loop can handle unrelated
// interfaces.
template <class I>
constexpr ServiceEntry Entry() {
    return ServiceEntry{I::kName, &Service<I>::Installed, &Service<I>::Reset};
}

// The array's size is deduced, so a new row needs no count. A service missing here would still
// answer through Get, but the reset and the listing would pass it by.
constexpr std::array kServices = {
    Entry<AccountSync>(), Entry<Ads>(),          Entry<BoardSlots>(),
    Entry<Boosts>(),      Entry<CitySwitch>(),   Entry<CoinLedger>(),
    Entry<DeviceInfo>(),  Entry<Experiments>(),  Entry<FortuneCreature>(),
    Entry<Haptics>(),     Entry<LaunchPage>(),   Entry<Notices>(),
    Entry<PrizeCenter>(), Entry<RemoteConfig>(), Entry<RemoteResources>(),
    Entry<Screens>(),     Entry<Shop>(),         Entry<Tasks>(),
    Entry<Tutorial>(),    Entry<WebPages>(),
};

}  // namespace

std::span<const ServiceEntry> AllServices() {
    return kServices;
}

void ResetAllServices() {
    for (const ServiceEntry& entry : kServices) {
        // Handles that are still alive are only unlinked, so their later destruction changes
        // nothing.
        entry.reset();
    }
}

void InstallServices(GameContext& context) {
    context.commands().Register(
        "services", [](const engine::console::CommandLine& line) -> engine::console::Reply {
            if (!line.args.empty()) {
                return engine::console::Reply::Error("services takes no argument");
            }
            // The ordered variant keeps insertion order, so "name" stays ahead of "installed".
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const ServiceEntry& entry : AllServices()) {
                // Both inner pairs begin with a string, so the braces build an object and not
                // nested arrays.
                list.push_back({{"name", entry.name}, {"installed", entry.installed()}});
            }
            return engine::console::Reply::Ok({{"services", std::move(list)}});
        });
}

// The null notice: the notice reaches testers through the log.
void Notices::Null::ShowNotice(std::string_view title, std::string_view content) {
    engine::log::Info("notice: " + std::string(title) + ": " + std::string(content));
}

// Content comes first here, unlike in ShowNotice, yet the log line still starts with the title.
void Notices::Null::ShowShortNotice(std::string_view content, std::string_view title) {
    engine::log::Info("notice: " + std::string(title) + ": " + std::string(content));
}

void Notices::Null::OpenShortNotice(std::string_view content, std::string_view title,
                                    bool /*isPositive*/) {
    engine::log::Info("notice: " + std::string(title) + ": " + std::string(content));
}

// The null web view: the page's address reaches testers through the log.
void WebPages::Null::OpenWebView(std::string_view url) {
    engine::log::Info("web page (no web view yet): " + std::string(url));
}

// Without a browser the link reaches testers through the log.
void WebPages::Null::OpenLink(WebLink link) {
    // Indexed by the enumerator's value, so the order must match WebLink: Feedback is 2 and picks
    // "feedback". A new link needs its name here as well.
    constexpr const char* kNames[] = {"privacy policy", "user agreement", "feedback"};
    engine::log::Info(std::string("browser link (no browser): ") +
                      kNames[static_cast<std::size_t>(link)]);
}

}  // namespace wumble
