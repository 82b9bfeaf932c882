/*
 * Plugs the UI into a GameContext. InstallUI registers the screens service, the no-slot tip, the
 * sound listener and the console commands, and hands the context whatever must outlive the call.
 * After that, control comes back through callbacks: screen requests are forwarded to
 * RouterManager, and sound events on the bus reach the current SoundManager through
 * SoundRequestListener.
 */
#include "game/ui/ui_module.hpp"

#include <memory>
#include <string>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/sdl_mixer_audio_device.hpp"
#include "engine/console/command_registry.hpp"
#include "game/services/game_context.hpp"
#include "game/services/records.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/ui/router_manager.hpp"
#include "game/ui/settings_page.hpp"
#include "game/ui/settings_ui.hpp"
#include "game/ui/sound_manager.hpp"
#include "game/ui/toast_utils.hpp"

namespace wumble {

namespace {

using engine::console::CommandLine;
using engine::console::Reply;

// The router's registry as the Screens service.
class RouterScreens final : public Screens {
  public:
    bool Open(std::string_view id, const ScreenArgs& args) override {
        return RouterManager::Open(id, args);
    }
};

}  // namespace

// The handler is bound to this very object, so its address must not change while connected;
// InstallUI therefore creates it on the heap.
SoundRequestListener::SoundRequestListener()
    : connection_(EventManager::Instance().Connect(
          RecordEvents::PlaySound, EventHandler::Bind<&SoundRequestListener::OnPlaySound>(*this))) {
}

void SoundRequestListener::OnPlaySound(void* /*sender*/, const PlaySoundArgs* request) {
    // Looked up anew for each request, so the listener may be installed before a sound manager
    // exists; until then requests are dropped.
    SoundManager* sound = SoundManager::instance;
    if (sound == nullptr || request == nullptr) {
        return;
    }
    const std::string_view name = request->name;
    if (name == "prize") {
        sound->PlayClickPrize();
    } else if (name == "click_box") {
        sound->PlayClickBox();
    } else if (name == "new_box") {
        sound->PlayNewBox();
    } else if (name == "coin") {
        sound->PlayClickCollectCoin();
    } else if (name == "spawn") {
        sound->PlayClickSpawnBox();
    }
}

void InstallUI(GameContext& context) {
    context.Provide<Screens>(std::make_unique<RouterScreens>());
    context.Keep(RouterManager::RegisterScreen(
        std::string(ScreenId::NoSlotTip), [](const ScreenArgs&) { RouterManager::NoSlotTip(); }));
    context.Keep(std::make_unique<SoundRequestListener>());
    if (context.launch().hasWindow) {
        engine::SetAudioDevice(engine::OpenAudioDevice(true));
    }

    auto& commands = context.commands();
    commands.AddStateProvider(AddToastState, {"toasts"});
    commands.Register("settings", [](const CommandLine& line) -> Reply {
        // The count is checked first because args[0] is read below.
        if (line.args.size() != 1) {
            return Reply::Error("usage: settings sound|music|haptic");
        }
        const SettingFlip flip = FlipSetting(line.args[0]);
        // Tests whether a result is present, not its value: a setting just switched off holds
        // false and still answers Ok with "on" false.
        if (!flip.on) {
            return Reply::Error(flip.error);
        }
        return Reply::Ok({{"setting", line.args[0]}, {"on", *flip.on}});
    });
    // Testers' tool: shows a toast as the game's own toasts show.
    commands.Register("toast", [](const CommandLine& line) -> Reply {
        const std::string_view text = line.RestAfter(0);
        if (text.empty()) {
            return Reply::Error("usage: toast TEXT");
        }
        ToastUtils::show(text);
        return Reply::Ok();
    });
}

}  // namespace wumble
