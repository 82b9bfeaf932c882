/*
 * Assembles the main scene in a fixed order, then connects it to the screen router and the
 * console. The builders come first because the registrations that follow work on the finished home
 * object. The registrations are handed to the context to hold, and the console commands turn their
 * arguments into calls on the board's console functions.
 */
#include "game/scene/scene_module.hpp"

#include <utility>

#include "engine/console/command_registry.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "game/analytics/exception_logger.hpp"
#include "game/art/art.hpp"
#include "game/scene/achievement_screens.hpp"
#include "game/scene/boost_screens.hpp"
#include "game/scene/launch_screen.hpp"
#include "game/scene/main_scene.hpp"
#include "game/scene/scene_console.hpp"
#include "game/scene/shop_screens.hpp"
#include "game/scene/task_screens.hpp"
#include "game/services/game_context.hpp"
#include "game/ui/settings_page.hpp"
#include "game/ui/sound_pieces.hpp"
#include "game/ui/ui_frame.hpp"

namespace wumble::scene {

namespace {

using engine::console::CommandLine;
using engine::console::Reply;

// Moves out either the fields or the error, depending on ok; the other is dropped with the answer.
Reply Answer(ConsoleAnswer answer) {
    return answer.ok ? Reply::Ok(std::move(answer.fields)) : Reply::Error(std::move(answer.error));
}

}  // namespace

void InstallScene(GameContext& context) {
    engine::Runtime& runtime = context.runtime();
    engine::Scene& scene = runtime.scene();
    RegisterAllSprites();
    BuildUIFrame(scene);
    engine::GameObject& home = BuildMainScene(scene);
    home.AddComponent<ExceptionLogger>();
    CreateSoundObject(scene);
    InstallLocaleAndScreens(scene, home, nullptr);
    for (ScreenRegistration& screen : RegisterBoostScreens(home)) {
        // Each registration is moved into the context, since the loop's own list is gone once the
        // loop ends.
        context.Keep(std::move(screen));
    }
    context.Keep(RegisterShopScreen(home));
    context.Keep(RegisterTaskScreen(home));
    for (ScreenRegistration& screen : RegisterAchievementScreens(home)) {
        context.Keep(std::move(screen));
    }
    // Over the board from the first frame; it switches the ledgers' object on when it ends.
    BuildLaunchPage(scene, &home);

    auto& commands = context.commands();
    RegisterBoardState(commands);
    // The handler holds the runtime by reference, so the runtime must outlive the registered
    // command.
    commands.Register("drag", [&runtime](const CommandLine& line) -> Reply {
        // The count is checked before args is indexed, so too few or too many arguments get the
        // usage text.
        if (line.args.size() != 2) {
            return Reply::Error("usage: drag A B|trash");
        }
        return Answer(DragCommand(runtime, line.args[0], line.args[1]));
    });
    commands.Register("tapslot", [&runtime](const CommandLine& line) -> Reply {
        if (line.args.size() != 1) {
            return Reply::Error("usage: tapslot N");
        }
        return Answer(TapSlotCommand(runtime, line.args[0]));
    });
}

}  // namespace wumble::scene
