#include "game/launch/launch_module.hpp"

#include <cmath>
#include <memory>

#include "engine/console/command_registry.hpp"
#include "game/launch/browser_pages.hpp"
#include "game/launch/launch_page.hpp"
#include "game/services/game_context.hpp"
#include "platform/browser/system_browser.hpp"

namespace wumble {

namespace launch {

void AddLaunchState(nlohmann::ordered_json& state) {
    const LaunchPage* page = LaunchPage::instance;
    if (page == nullptr) {
        state["launch"] = nullptr;
        return;
    }
    // Rounded to the microsecond, as the console writes times.
    const double progress = std::round(static_cast<double>(page->progress()) * 1e6) / 1e6;
    state["launch"] = {{"shown", page->shown()},
                       {"consentNeeded", page->consentNeeded()},
                       {"progress", progress},
                       {"ended", page->ended()}};
}

}  // namespace launch

namespace {

// The browser and the pages over it, kept for the run.
struct Browser {
    explicit Browser(const LaunchSettings& launch)
        : desktop(launch.hasWindow),
          pages(desktop,
                platform::ReadBrowserLinks(launch.dataFolder / platform::kBrowserLinksFile)) {}
    platform::DesktopBrowser desktop;
    launch::BrowserPages pages;
};

}  // namespace

void InstallLaunch(GameContext& context) {
    auto browser = std::make_unique<Browser>(context.launch());
    Browser& kept = *browser;
    // Kept before its installation, so the installation ends first.
    context.Keep(std::move(browser));
    context.Provide<WebPages>(kept.pages);
    context.commands().AddStateProvider(launch::AddLaunchState);
}

}  // namespace wumble
