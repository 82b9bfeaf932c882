/*
 * Brings a test past the launch page with a scripted tap, where needed, followed by the launch
 * module's own wait.
 */
#include "tests/support/launch_pass.hpp"

#include <string>

#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/selectable.hpp"
#include "game/launch/launch_module.hpp"
#include "game/launch/launch_page.hpp"

namespace wumble::test {

bool PassLaunchPage(engine::Runtime& runtime) {
    launch::LaunchPage* page = launch::LaunchPage::instance;
    if (page == nullptr) {
        return false;
    }
    if (page->consentNeeded()) {
        const engine::Vec2 at = page->playButton->gameObject().transform().WorldCenter();
        runtime.ScriptPointerDown(at);
        // Press and release each get a frame of their own.
        runtime.StepVirtualFrame();
        runtime.ScriptPointerUp(at);
        runtime.StepVirtualFrame();
    }
    std::string error;
    (void)launch::WaitForLaunchEnd(runtime, &error);
    // Success is judged by the error text alone; the wait's return value is dropped.
    return error.empty();
}

}  // namespace wumble::test
