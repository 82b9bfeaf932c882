#include "app/game_hooks.hpp"

#include <memory>
#include <string>

#include "engine/runtime/runtime.hpp"
#include "game/ads/ads_module.hpp"
#include "game/analytics/analytics_module.hpp"
#include "game/art/art.hpp"
#include "game/board/board_module.hpp"
#include "game/config/config_module.hpp"
#include "game/data/data_module.hpp"
#include "game/debug/debug_module.hpp"
#include "game/economy/boosts_module.hpp"
#include "game/economy/economy_module.hpp"
#include "game/launch/launch_module.hpp"
#include "game/net/net_module.hpp"
#include "game/scene/scene_module.hpp"
#include "game/services/game_context.hpp"
#include "game/services/services.hpp"
#include "game/tasks/tasks_module.hpp"
#include "game/ui/ui_module.hpp"

namespace app {

namespace {

// The game folders' entry points, lowest folder first (see GameContext).
constexpr EntryPoint kEntryPoints[] = {
    &wumble::InstallServices,     &wumble::InstallNet,    &wumble::InstallData,
    &wumble::InstallAnalytics,    &wumble::InstallConfig, &wumble::InstallBoard,
    &wumble::InstallEconomy,      &wumble::InstallUI,     &wumble::InstallTasks,
    &wumble::InstallBoosts,       &wumble::InstallAds,    &wumble::InstallLaunch,
    &wumble::scene::InstallScene, &wumble::InstallDebug,
};

wumble::LaunchSettings Launch(engine::Runtime& runtime, const HookContext& context) {
    wumble::LaunchSettings launch;
    launch.dataFolder = context.folders.data;
    // A run given its own data folder (a test, a tester's profile) keeps its downloads in it, so
    // it never fills or reads the account's cache.
    launch.cacheFolder =
        context.options.dataDir ? context.folders.data / "cache" : context.folders.cache;
    launch.hasWindow = runtime.hasWindow();
    launch.country = context.options.country;
    launch.language = context.options.language;
    launch.serverHostUs = context.options.serverHostUs;
    launch.serverHostAp = context.options.serverHostAp;
    launch.caFile = context.options.caFile;
    launch.allowLoopbackHttp = context.options.allowLoopbackHttp;
    return launch;
}

}  // namespace

std::span<const EntryPoint> GameEntryPoints() {
    return kEntryPoints;
}

AppHooks GameHooks() {
    auto game = std::make_shared<std::unique_ptr<wumble::GameContext>>();
    AppHooks hooks;
    // The first frame's baked pictures are read while the window opens and the tables load.
    hooks.prepare = [] { wumble::PrefetchFirstFrameSprites(); };
    hooks.buildScene = [game](engine::Runtime& runtime,
                              const HookContext& context) -> std::optional<std::string> {
        game->reset();
        *game = std::make_unique<wumble::GameContext>(runtime, context.commands,
                                                      Launch(runtime, context));
        for (const auto install : kEntryPoints) {
            install(**game);
            if ((*game)->refusal()) {
                return (*game)->refusal();
            }
        }
        return std::nullopt;
    };
    // The context itself ends with the hooks, after the scene: the scene's objects may still
    // reach the services while they are destroyed.
    hooks.shutdown = [game] {
        if (*game) {
            (*game)->Shutdown();
        }
    };
    return hooks;
}

}  // namespace app
