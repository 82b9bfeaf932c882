#pragma once

#include <span>
#include <string_view>

namespace wumble {

class GameContext;

// One service of the game, as the `services` listing and the tests' reset see it.
struct ServiceEntry {
    std::string_view name;
    bool (*installed)();
    void (*reset)();
};

// Every service interface of game/services, in the order of the listing. A new service adds its
// line to the table in services.cpp.
[[nodiscard]] std::span<const ServiceEntry> AllServices();

// Ends every installation of every service: each answers its null object again.
void ResetAllServices();

// The services folder's entry point: the console command `services`, answering
// {"services":[{"name":"Ads","installed":false},…]} in the order of AllServices.
void InstallServices(GameContext& context);

}  // namespace wumble
