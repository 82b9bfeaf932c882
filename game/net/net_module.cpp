/*
 * Wires server access into the game at start-up. InstallNet sets up the Android side and the
 * services that depend on it, then merges the settings file with the command line, and from the
 * result configures the picture loader and NetContext before creating the objects that use them. A
 * setting that cannot be used stops the installation half-way through a refusal. The remaining
 * functions answer the testers' console from the live loader and resource state.
 */
#include "game/net/net_module.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/console/command_registry.hpp"
#include "engine/json/json.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "game/net/account_sync.hpp"
#include "game/net/android_messages.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/base_config_tool.hpp"
#include "game/net/bridge_helper.hpp"
#include "game/net/image_loader.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_settings.hpp"
#include "game/net/resources_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/account_sync.hpp"
#include "game/services/device_info.hpp"
#include "game/services/game_context.hpp"
#include "game/services/remote_resources.hpp"
#include "platform/android/android_side.hpp"
#include "platform/android/desktop_android_side.hpp"

namespace wumble {

namespace {

using engine::console::CommandLine;
using engine::console::Reply;

// Adapter that lets game code ask for device information through the service interface; the result
// of the call is dropped because the interface has no way to return it.
class AppUtilityDeviceInfo final : public DeviceInfo {
  public:
    void InitDeviceInfo() override { (void)AppUtility::InitDeviceInfo(); }
};

// Starts the sync and forgets it: the caller gets no result, so a failed sync is not reported
// through this service.
class ServerAccountSync final : public AccountSync {
  public:
    void SyncUserData(float cashBalance, float maxCash) override {
        (void)SyncUserDataToServer(cashBalance, maxCash);
    }
};

// state["resources"]: whether the resource information ended, the version in use and the
// pictures the loader holds in memory.
void AddResourcesState(engine::json::Json& state) {
    engine::json::Json resources = engine::json::Json::object();
    resources["loaded"] = ResourcesHelper::ResourcesInfoLoaded();
    resources["version"] = engine::Prefs().GetInt(prefkeys::PRIZE_CENTER_VERSION, 0);
    // "answer" tells whether there is resource data at all, apart from "loaded", which tells that
    // the loading ended.
    resources["answer"] = ResourcesHelper::resourceInfoData() != nullptr;
    // HasInstance is asked first, here and for the server time below, so `state` reports 0 when
    // the object does not exist.
    resources["pictures"] =
        ImageLoader::HasInstance()
            ? static_cast<std::int64_t>(ImageLoader::Instance().MemoryCache().Count())
            : 0;
    resources["serverTimeDiff"] =
        BaseConfigTool::HasInstance() ? BaseConfigTool::Instance().timeDiff() : 0;
    state["resources"] = std::move(resources);
}

// `picture URL`: asks the picture loader for URL as a screen would (a fetch starts unless one
// runs) and tells what it holds: the testers' view of the memory and file caches.
Reply PictureCommand(const CommandLine& line) {
    if (line.args.size() != 1) {
        return Reply::Error("usage: picture URL");
    }
    ImageLoader& loader = ImageLoader::Instance();
    // The lookups below compare against the rewritten URL, so the same text must be used for the
    // request and for both lists.
    const std::string url = ImageLoader::RewriteUrl(line.args[0]);
    // Null when nothing is held yet or when what is held is not a TextureResource; both show as
    // "held": false and leave "size" out.
    const auto* picture = dynamic_cast<const TextureResource*>(loader.GetImageOrLoad(url));
    const auto& cached = loader.LocalCacheList();
    engine::json::Json fields = engine::json::Json::object();
    fields["held"] = picture != nullptr;
    // Read after GetImageOrLoad, so a fetch that this very command started is already counted.
    fields["fetching"] = loader.RequestingList().contains(url);
    fields["cached"] = std::find(cached.begin(), cached.end(), url) != cached.end();
    fields["downloads"] = static_cast<std::int64_t>(loader.DownloadsStarted());
    if (picture != nullptr) {
        fields["size"] = {picture->texture->width(), picture->texture->height()};
    }
    return Reply::Ok(std::move(fields));
}

}  // namespace

// The order matters: settings are loaded, overridden and checked before anything is configured
// from them, and the loader and NetContext are configured before the instances are created.
void InstallNet(GameContext& context) {
    const LaunchSettings& launch = context.launch();
    platform::DesktopAndroidSettings android;
    android.dataDir = launch.dataFolder;
    android.country = launch.country;
    android.language = launch.language;
    // Installed before the message receiver and the device service that follow.
    platform::SetAndroidSide(std::make_unique<platform::DesktopAndroidSide>(std::move(android)));
    InstallAndroidMessageReceiver();
    context.Provide<DeviceInfo>(std::make_unique<AppUtilityDeviceInfo>());
    context.Provide<AccountSync>(std::make_unique<ServerAccountSync>());

    NetSettings net = LoadNetSettings(launch.dataFolder);
    NetOverrides overrides;
    overrides.serverHostUs = launch.serverHostUs;
    overrides.serverHostAp = launch.serverHostAp;
    overrides.caFile = launch.caFile;
    // Set only when the flag is on. Copying a false would count as an override and switch off an
    // allow_loopback_http that the settings file turned on.
    if (launch.allowLoopbackHttp) {
        overrides.allowLoopbackHttp = true;
    }
    // By now the Android side and two services are in place, but no transport, loader or console
    // command; the return leaves those out of the refused run.
    if (!ApplyNetOverrides(net, overrides)) {
        context.Refuse("a game server setting on the command line is not usable");
        return;
    }
    ImageLoaderSettings pictures;
    pictures.cacheFolder = launch.cacheFolder;
    // The loader's share is copied out here because `net` is moved into NetContext further down.
    // Taken after the overrides, it carries the command line's CA file and loopback choice too.
    pictures.oldContentHost = net.content_host_old;
    pictures.contentHost = net.content_host;
    pictures.contentFolder = net.content_folder;
    pictures.http.caFile = net.ca_file;
    pictures.http.allowLoopbackPlainHttp = net.allow_loopback_http;
    ImageLoader::Configure(std::move(pictures));
    NetContext::Instance().Configure(std::move(net));
    // Stops the transport and the delay runner at the end of the run; requests or waits that are
    // still open then have nothing left to run on.
    context.OnShutdown([] { NetContext::Instance().Shutdown(); });

    context.runtime().scene().CreateObject("GameRoot").AddComponent<BridgeHelper>();
    // Asked when it starts: the server time is there before anything needs it.
    BaseConfigTool::CreateInstance();
    ImageLoader::CreateInstance();
    // Clears what an earlier run in the same process may have left before the service is offered.
    ResourcesHelper::ResetForRun();
    context.Provide<RemoteResources>(std::make_unique<ResourcesHelperService>());
    context.commands().AddStateProvider(AddResourcesState, {"resources"});
    context.commands().Register("picture", PictureCommand);

    context.commands().Register("android", [](const CommandLine& line) -> Reply {
        if (line.args.empty()) {
            return Reply::Error("usage: android MESSAGE [ARG]");
        }
        // ARG is taken from the rest of the line instead of args[1], and the number of words after
        // MESSAGE is not checked.
        const std::string_view arg = line.RestAfter(1);
        if (!DeliverAndroidMessage(line.args[0], arg)) {
            return Reply::Error("the game did not take the message " + std::string(line.args[0]));
        }
        return Reply::Ok();
    });
}

}  // namespace wumble
