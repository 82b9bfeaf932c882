/*
 * Connects the launch page to the console and the system browser to the game's web links.
 * InstallLaunch hands the browser to the context, provides its pages as a service and registers a
 * state provider and the `launch wait` command. Both console parts look up LaunchPage::instance
 * when they run, so they can be registered before a page exists. The wait drives the runtime
 * itself, stepping frames until the page reports its end.
 */
#include "game/launch/launch_module.hpp"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/console/command_registry.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/launch/browser_pages.hpp"
#include "game/launch/launch_page.hpp"
#include "game/services/game_context.hpp"
#include "game/services/remote_resources.hpp"
#include "game/services/service.hpp"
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

nlohmann::ordered_json WaitForLaunchEnd(engine::Runtime& runtime, std::string* error) {
    // The bar's own run, with room to spare: frames of game time.
    constexpr int kMaxFrames = 60 * 60;
    // At 5 ms a pause, the 60 000 ms budget allows 12 000 pauses. Just the requested pauses are
    // counted, so the real wait can last longer.
    constexpr int kPauseMs = 5;
    int frames = 0;
    int waitedMs = 0;
    for (;;) {
        // Looked up anew on each pass, because a stepped frame may destroy or replace the page.
        const LaunchPage* page = LaunchPage::instance;
        if (page == nullptr) {
            *error = "launch wait: there is no launch page";
            return nullptr;
        }
        if (page->ended()) {
            const double time = std::round(engine::Time::Instance().time() * 1e6) / 1e6;
            return {{"ended", true}, {"time", time}};
        }
        // No frame can get past the consent question without a tap, so waiting on would just burn
        // the frame limit.
        if (page->consentNeeded()) {
            *error = "launch wait: the launch page asks for consent (tap playButton)";
            return nullptr;
        }
        // The answer comes in real time, which virtual frames would outrun. Draining the main
        // queue is what lets a finished request become visible here; once the information is in,
        // control falls through to a frame, since the bar's routine needs one to notice it.
        if (page->waitingForResources() && waitedMs < kAnswerWaitMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
            waitedMs += kPauseMs;
            engine::MainQueue::Instance().Drain();
            if (!Service<RemoteResources>::Get().ResourcesInfoLoaded()) {
                continue;
            }
        }
        // Two limits: 3600 stepped frames, or a page still waiting when the real-time budget is
        // spent.
        if (frames >= kMaxFrames || (page->waitingForResources() && waitedMs >= kAnswerWaitMs)) {
            *error = "launch wait: the launch page did not end";
            return nullptr;
        }
        runtime.StepVirtualFrame();
        ++frames;
    }
}

}  // namespace launch

namespace {

// The browser and the pages over it, kept for the run.
struct Browser {
    explicit Browser(const LaunchSettings& launch)
        : desktop(launch.hasWindow),
          pages(desktop,
                platform::ReadBrowserLinks(launch.dataFolder / platform::kBrowserLinksFile)) {}
    // Must stay declared before `pages`, which keeps a reference to it: members are built in this
    // order and destroyed in reverse.
    platform::DesktopBrowser desktop;
    launch::BrowserPages pages;
};

}  // namespace

void InstallLaunch(GameContext& context) {
    auto browser = std::make_unique<Browser>(context.launch());
    // Taken before the move below empties `browser`. Moving the pointer does not move the object,
    // so the reference stays good for as long as the context keeps it.
    Browser& kept = *browser;
    // Kept before its installation, so the installation ends first.
    context.Keep(std::move(browser));
    context.Provide<WebPages>(kept.pages);
    context.commands().AddStateProvider(launch::AddLaunchState, {"launch"});
    engine::Runtime& runtime = context.runtime();
    context.commands().Register("launch", [&runtime](const engine::console::CommandLine& line) {
        if (line.args.size() != 1 || line.args[0] != "wait") {
            return engine::console::Reply::Error("usage: launch wait");
        }
        std::string error;
        nlohmann::ordered_json answer = launch::WaitForLaunchEnd(runtime, &error);
        // The error text decides, not the answer: the failing paths return a null JSON value and
        // fill the string.
        if (!error.empty()) {
            return engine::console::Reply::Error(std::move(error));
        }
        return engine::console::Reply::Ok(std::move(answer));
    });
}

}  // namespace wumble
