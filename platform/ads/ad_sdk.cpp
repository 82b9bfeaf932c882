/*
 * Holds the process's single ad SDK in a function-local static, built on first use and never null,
 * because a null replacement becomes a default simulation.
 */
#include "platform/ads/ad_sdk.hpp"

#include <utility>

#include "platform/ads/simulated_ad_network.hpp"

namespace platform {

namespace {

std::unique_ptr<AdSdk>& Current() {
    static std::unique_ptr<AdSdk> sdk = std::make_unique<SimulatedAdNetwork>();
    return sdk;
}

}  // namespace

AdSdk& AdNetwork() {
    return *Current();
}

std::unique_ptr<AdSdk> SetAdNetwork(std::unique_ptr<AdSdk> sdk) {
    if (!sdk) {
        sdk = std::make_unique<SimulatedAdNetwork>();
    }
    return std::exchange(Current(), std::move(sdk));
}

}  // namespace platform
