#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace platform {
class AndroidSide;
}

namespace wumble {

// The game server's region for this installation: 1 the default (United States) server, 2 the
// Asia-Pacific one. Chosen once, from the network's country code or else the locale's country,
// and kept under "server_region" so the player keeps talking to the same server for good.
class ServerLocator {
  public:
    static const std::set<std::string, std::less<>> MCC_AP;
    static const std::set<std::string, std::less<>> COUNTRY_CODE_AP;
    static constexpr std::string_view PREF_KEY_SERVER_REGION = "server_region";

    // The stored region (any stored value of 1 or more: 2 stays 2, every other reads as 1)
    // without asking the platform; otherwise chooses (1 for a fresh install, else by MCC and
    // country), stores and answers it.
    static std::int32_t getServerRegion();
    // The pure mapping: a non-empty MCC decides alone; else the country code, in upper case.
    static std::int32_t getServerRegion(std::string_view mcc, std::string_view countryCode);

    // First three characters of the network operator code, or "" (no SIM, or a failed query).
    static std::string MCC();
    // The configured locale's country, or "".
    static std::string CountryCode();
    // The current Android side, standing in for the engine's current activity; never null on a
    // desktop, where the side always exists.
    static platform::AndroidSide* ActivityContext();
};

// The bodies of AppUtility.isNewUser() and Constant.server(), whose classes are declared with
// the Android bridge; those members forward here. Game code calls the members.
namespace appinfo {
// True when the app's first install time equals its last update time (a fresh install never
// updated); false when the times cannot be read.
[[nodiscard]] bool isNewUser();
}  // namespace appinfo

namespace constant {
// The server host of the chosen region, from the net settings: server_host_ap for region 2,
// server_host_us otherwise.
[[nodiscard]] std::string server();
}  // namespace constant

}  // namespace wumble
