#include "tests/support/launch_pass.hpp"

#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/selectable.hpp"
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
        runtime.StepVirtualFrame();
        runtime.ScriptPointerUp(at);
        runtime.StepVirtualFrame();
    }
    constexpr int kFrames = static_cast<int>(kLaunchWaitSeconds * 60.0f);
    for (int i = 0; i < kFrames && !page->ended(); ++i) {
        runtime.StepVirtualFrame();
        page = launch::LaunchPage::instance;
        if (page == nullptr) {
            return false;
        }
    }
    return page->ended();
}

}  // namespace wumble::test
