#include "app/game_hooks.hpp"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/console.hpp"
#include "app/demo_scene.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/sdl_mixer_audio_device.hpp"
#include "engine/json/json.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/analytics/analytics_seams.hpp"
#include "game/analytics/exception_logger.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/art/art.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/city_seams.hpp"
#include "game/board/game_init.hpp"
#include "game/board/game_life_cycle.hpp"
#include "game/board/level_progress.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/net/android_messages.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/bridge_helper.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_settings.hpp"
#include "game/save/pref_keys.hpp"
#include "game/scene/main_scene.hpp"
#include "game/scene/scene_console.hpp"
#include "game/tasks/notice_ui.hpp"
#include "game/tasks/notice_wiring.hpp"
#include "game/ui/settings_page.hpp"
#include "game/ui/settings_ui.hpp"
#include "game/ui/sound_pieces.hpp"
#include "game/ui/toast_utils.hpp"
#include "game/ui/ui_frame.hpp"
#include "game/ui/ui_seams.hpp"
#include "platform/android/android_events.hpp"
#include "platform/android/android_side.hpp"
#include "platform/android/desktop_android_side.hpp"

namespace app {

namespace {

// The country choice of the cash display reads the player's stored choice, the consent flag and
// the device's country.
class PrefsCountryEnvironment final : public wumble::CountryEnvironment {
  public:
    std::string CountrySide() override { return engine::Prefs().GetString("CountrySide", ""); }
    void CountrySide(std::string_view code) override {
        engine::Prefs().SetString("CountrySide", std::string(code));
    }
    std::string PlayerCountry() override {
        return engine::Prefs().GetString(wumble::prefkeys::PlayerCountrySide, "");
    }
    void PlayerCountry(std::string_view code) override {
        engine::Prefs().SetString(wumble::prefkeys::PlayerCountrySide, code);
    }
    bool PrivacyAccepted() override { return engine::Prefs().GetInt("GDPR_ACCEPTED", 0) != 0; }
    std::string DeviceCountryCode() override { return platform::Android().getCountryCode(); }
};

// The seams between features that this program has: analytics reads the city, the level and
// the ledgers; the city and the UI frame record through the analytics front; the board shows its
// notices in the notice dialog.
void InstallGameSeams() {
    auto& analytics = wumble::AnalyticsSeams::Instance();
    analytics.CityManager.exists = [] { return true; };
    analytics.CityManager.discover = [] {
        return wumble::CityManager::Instance().currentCity().discover;
    };
    analytics.CityManager.level = [] {
        return wumble::CityManager::Instance().currentCity().level;
    };
    analytics.LevelProgress.exists = [] { return wumble::LevelProgress::instance != nullptr; };
    analytics.CurrencyManager.exists = [] { return wumble::CurrencyManager::instance != nullptr; };
    analytics.CurrencyManager.coins = [] {
        return wumble::CurrencyManager::instance != nullptr
                   ? wumble::CurrencyManager::instance->coins
                   : std::int64_t{0};
    };
    analytics.CoinDataManager.GetCurrentCoin = [] {
        return wumble::CoinDataManager::Instance != nullptr
                   ? wumble::CoinDataManager::Instance->GetCurrentCoin()
                   : 0.0f;
    };

    auto& city = wumble::CitySeams::Instance();
    city.UsageAnalytics.RecordEvent = [](std::string_view name) {
        wumble::UsageAnalytics::RecordEvent(name);
    };
    city.UsageAnalytics.AdjustRecord = [](std::string_view token) {
        wumble::UsageAnalytics::AdjustRecord(token);
    };
    city.UsageConst.launch = [] { return wumble::UsageConst::launch; };

    auto& ui = wumble::UISeams::Instance();
    ui.UsageAnalytics.Record = [](std::string_view path) { wumble::UsageAnalytics::Record(path); };
    ui.UsageAnalytics.RecordEvent = [](std::string_view name) {
        wumble::UsageAnalytics::RecordEvent(name);
    };

    wumble::InstallNoticeSeams();
}

std::optional<std::string> StartGame(engine::Runtime& runtime, const HookContext& context) {
    platform::DesktopAndroidSettings android;
    android.dataDir = context.folders.data;
    android.country = context.options.country;
    android.language = context.options.language;
    platform::SetAndroidSide(std::make_unique<platform::DesktopAndroidSide>(std::move(android)));
    wumble::InstallAndroidMessageReceiver();
    wumble::CitySeams::Instance().AppUtility.InitDeviceInfo = [] {
        (void)wumble::AppUtility::InitDeviceInfo();
    };
    wumble::StaticDataGetter::SetEnvironment(std::make_unique<PrefsCountryEnvironment>());

    wumble::NetSettings net = wumble::LoadNetSettings(context.folders.data);
    wumble::NetOverrides overrides;
    overrides.serverHostUs = context.options.serverHostUs;
    overrides.serverHostAp = context.options.serverHostAp;
    overrides.caFile = context.options.caFile;
    if (context.options.allowLoopbackHttp) {
        overrides.allowLoopbackHttp = true;
    }
    if (!wumble::ApplyNetOverrides(net, overrides)) {
        return std::string("a game server setting on the command line is not usable");
    }
    wumble::NetContext::Instance().Configure(std::move(net));

    auto& tables = wumble::WumbleStaticDataManager::Instance();
    if (const auto* failure = tables.LoadFailure(wumble::WumbleStaticDataManager::kBuilding)) {
        // Running on without the creature ladder would show an empty board and could overwrite
        // the player's city with it.
        return failure->Message();
    }

    engine::Scene& scene = runtime.scene();
    engine::GameObject& root = scene.CreateObject("GameRoot");
    root.AddComponent<wumble::BridgeHelper>();
    // The main scene carries the start-up hooks (GameInit, GameLifeCycle) itself.
    wumble::RegisterAllSprites();
    wumble::scene::InstallSceneSeams();
    InstallGameSeams();
    if (runtime.hasWindow()) {
        engine::SetAudioDevice(engine::OpenAudioDevice(true));
    }
    wumble::BuildUIFrame(scene);
    wumble::RegisterNoticeUITemplate(scene);
    engine::GameObject& home = wumble::scene::BuildMainScene(scene);
    home.AddComponent<wumble::ExceptionLogger>();
    // The settings page flips the sound manager's switches: it exists before the page opens.
    wumble::CreateSoundObject(scene);
    // The board is laid out as interface (the grid centred, its scale the level progress's).
    wumble::InstallLocaleAndScreens(scene, home, nullptr);
    return std::nullopt;
}

void ExtendConsole(Console& console) {
    console.Register("android", [](const CommandLine& line) -> Reply {
        if (line.args.empty()) {
            return Reply::Error("usage: android MESSAGE [ARG]");
        }
        const std::string_view arg = line.RestAfter(1);
        if (!wumble::DeliverAndroidMessage(line.args[0], arg)) {
            return Reply::Error("the game did not take the message " + std::string(line.args[0]));
        }
        return Reply::Ok();
    });
    console.Register("events", [](const CommandLine&) -> Reply {
        nlohmann::ordered_json events = nlohmann::ordered_json::array();
        for (const auto& event : platform::Android().TakeEvents()) {
            events.push_back(platform::EventJson(event));
        }
        return Reply::Ok({{"events", std::move(events)}});
    });
    console.AddStateProvider([](nlohmann::ordered_json& state) {
        auto& cities = wumble::CityManager::Instance();
        const wumble::City& city = cities.currentCity();
        state["cityName"] = cities.currentCityName();
        state["city"] = nlohmann::ordered_json::parse(wumble::CityToJson(city));
        state["level"] = city.level;
    });
    console.AddStateProvider(wumble::scene::AddBoardState);
    console.AddStateProvider(wumble::AddToastState);
    console.Register("settings", [](const CommandLine& line) -> Reply {
        if (line.args.size() != 1) {
            return Reply::Error("usage: settings sound|music|haptic");
        }
        const wumble::SettingFlip flip = wumble::FlipSetting(line.args[0]);
        if (!flip.on) {
            return Reply::Error(flip.error);
        }
        return Reply::Ok({{"setting", line.args[0]}, {"on", *flip.on}});
    });
    // Testers' tool: shows a toast as the game's own toasts show.
    console.Register("toast", [](const CommandLine& line) -> Reply {
        const std::string_view text = line.RestAfter(0);
        if (text.empty()) {
            return Reply::Error("usage: toast TEXT");
        }
        wumble::ToastUtils::show(text);
        return Reply::Ok();
    });
    const auto answer = [](wumble::scene::ConsoleAnswer a) {
        return a.ok ? Reply::Ok(std::move(a.fields)) : Reply::Error(std::move(a.error));
    };
    console.Register("drag", [&console, answer](const CommandLine& line) -> Reply {
        if (line.args.size() != 2) {
            return Reply::Error("usage: drag A B|trash");
        }
        return answer(wumble::scene::DragCommand(console.runtime(), line.args[0], line.args[1]));
    });
    console.Register("tapslot", [&console, answer](const CommandLine& line) -> Reply {
        if (line.args.size() != 1) {
            return Reply::Error("usage: tapslot N");
        }
        return answer(wumble::scene::TapSlotCommand(console.runtime(), line.args[0]));
    });
}

}  // namespace

AppHooks GameHooks() {
    AppHooks hooks;
    hooks.buildScene = StartGame;
    hooks.extendConsole = ExtendConsole;
    hooks.shutdown = [] { wumble::NetContext::Instance().Shutdown(); };
    return hooks;
}

}  // namespace app
