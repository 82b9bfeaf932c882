/*
 * Puts a simulated ad network in place for the run and gives the console a way to steer and
 * inspect it. InstallAds reads the settings, installs the network, builds the ad objects on top of
 * it and then registers the command and the state member. Both of these look the network up again
 * at each call through Simulated, so they follow whatever SDK is current and answer sensibly when
 * it is a different one. The context owns the installation, and its release restores the earlier
 * network.
 */
#include "game/ads/ads_module.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/console/command_registry.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/ads/ads.hpp"
#include "game/ads/cp_ad_manager.hpp"
#include "game/services/game_context.hpp"
#include "platform/ads/ad_sdk.hpp"
#include "platform/ads/simulated_ad_network.hpp"

namespace wumble {

namespace {

using engine::console::CommandLine;
using engine::console::Reply;

// The run's ad network is the process's ad SDK while the context keeps this; the one before
// it comes back afterwards.
class NetworkInstallation {
  public:
    // SetAdNetwork hands back the network it replaces, and previous_ owns that one until the
    // destructor returns it.
    explicit NetworkInstallation(std::unique_ptr<platform::AdSdk> network)
        : previous_(platform::SetAdNetwork(std::move(network))) {}
    // A copy would put the former network back a second time, so there is exactly one owner of the
    // restoration.
    NetworkInstallation(const NetworkInstallation&) = delete;
    NetworkInstallation& operator=(const NetworkInstallation&) = delete;
    ~NetworkInstallation() { platform::SetAdNetwork(std::move(previous_)); }

  private:
    std::unique_ptr<platform::AdSdk> previous_;
};

// Null when the current SDK is of another type; callers have to test for that.
platform::SimulatedAdNetwork* Simulated() {
    return dynamic_cast<platform::SimulatedAdNetwork*>(&platform::AdNetwork());
}

// Seconds as the console writes them: rounded to the microsecond.
double Seconds(double value) {
    // For example 1.23456789 becomes 1234567.89, rounds to 1234568 and comes out as 1.234568.
    return std::round(value * 1e6) / 1e6;
}

}  // namespace

namespace ads {

nlohmann::ordered_json ShowingState(const platform::SimulatedAdNetwork& network) {
    const auto showing = network.showing();
    if (!showing) {
        // A null pointer turns into JSON null, so the "showing" member stays present even with no
        // ad on screen.
        return nullptr;
    }
    return {{"unit", showing->unit},
            {"placement", showing->placement},
            {"remaining", Seconds(showing->remaining)}};
}

Reply AdsCommand(platform::SimulatedAdNetwork& network, const CommandLine& line) {
    if (line.args.empty()) {
        nlohmann::ordered_json next = nlohmann::ordered_json::array();
        for (const platform::AdOutcome outcome : network.script()) {
            next.push_back(platform::OutcomeName(outcome));
        }
        return Reply::Ok({{"showing", ShowingState(network)},
                          {"loaded",
                           {{"rewarded", network.anyLoaded(platform::AdFormat::Rewarded)},
                            {"interstitial", network.anyLoaded(platform::AdFormat::Interstitial)}}},
                          {"next", std::move(next)}});
    }
    // The argument count is part of the match: a bare "next" or one with extra words falls through
    // to the usage error.
    if (line.args[0] == "next" && line.args.size() == 2) {
        if (line.args[1] == "clear") {
            network.ClearScript();
            return Reply::Ok();
        }
        const auto outcome = platform::ParseOutcome(line.args[1]);
        if (!outcome) {
            return Reply::Error("ads next: \"" + std::string(line.args[1]) +
                                "\" is not reward, noreward, nofill, fail, click or clear");
        }
        network.Script(*outcome);
        return Reply::Ok();
    }
    if (line.args[0] == "skip" && line.args.size() == 1) {
        if (!network.Skip()) {
            return Reply::Error("ads skip: no ad is showing");
        }
        return Reply::Ok();
    }
    return Reply::Error("usage: ads | ads next reward|noreward|nofill|fail|click|clear | ads skip");
}

}  // namespace ads

void InstallAds(GameContext& context) {
    platform::SimulatedAdSettings settings =
        platform::ReadSimulatedAdSettings(context.launch().dataFolder / ads::kSettingsFile);
    // The key is copied out here because settings is moved into the network just below, and it
    // must be stored before a manager initialises, as the manager reads it only then.
    ads::CPAdManager::ConfigureSdkKey(settings.sdkKey);
    context.Keep(std::make_unique<NetworkInstallation>(
        std::make_unique<platform::SimulatedAdNetwork>(std::move(settings))));
    // Comes after the network is installed: the ad manager initialises and registers its callbacks
    // with whichever SDK is current at that moment.
    ads::BuildAdObjects(context.runtime().scene());

    auto& commands = context.commands();
    commands.Register("ads", [](const CommandLine& line) -> Reply {
        platform::SimulatedAdNetwork* network = Simulated();
        if (network == nullptr) {
            return Reply::Error("ads: the ad network is not the simulated one");
        }
        return ads::AdsCommand(*network, line);
    });
    commands.AddStateProvider(
        [](nlohmann::ordered_json& state) {
            const platform::SimulatedAdNetwork* network = Simulated();
            // Null stands both for no showing ad and for a network that is not the simulated one.
            state["ad"] = {{"showing", network != nullptr ? ads::ShowingState(*network) : nullptr}};
        },
        {"ad"});
}

}  // namespace wumble
