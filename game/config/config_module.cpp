/*
 * Connects the experiment answers and the remote configuration to the rest of the game.
 * InstallConfig provides one Experiments object that forwards to the static helpers, creates the
 * RemoteConfigManager with its desktop service, and registers two screens and the console access.
 * The forwarding object holds no state: its answers come from constants, the preference store or
 * other services at the time of the call. The console functions look the manager up on each call
 * and cope with its absence.
 */
#include "game/config/config_module.hpp"

#include <memory>
#include <string>

#include "engine/console/command_registry.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/config/ab_test.hpp"
#include "game/config/ab_test_dialog.hpp"
#include "game/config/remote_config_manager.hpp"
#include "game/config/user_group_panel.hpp"
#include "game/net/net_context.hpp"
#include "game/services/experiments.hpp"
#include "game/services/game_context.hpp"
#include "game/ui/router_manager.hpp"
#include "platform/remote_config/desktop_remote_config.hpp"

namespace wumble {

namespace {

using engine::console::CommandLine;
using engine::console::Reply;

// The one owner of every experiment answer.
class ExperimentsOwner final : public Experiments {
  public:
    // Forwards to an empty method, so the call has no effect.
    void RefreshRebuildExp() override { ABTestHelper::TriggerRebuildExp(); }
    bool IsMoreSlotTipsExp() override { return ABTestHelper::IsMoreSlotTips(); }
    std::int32_t GetNoSlotTipType() override { return ABTestHelper::GetNoSlotTipsType(); }
    bool IsCitySwitchExp() override { return ABTestHelper::IsCitySwitchExp(); }
    // The interface carries plain integers, so the numbers in the ABTestManager enums are part of
    // the contract: Exp1 arrives as 1. Renumbering an enum changes what callers see.
    std::int32_t GetGiftBoxStrategy() override {
        return static_cast<std::int32_t>(ABTestManager::GetGiftBoxStrategy());
    }
    std::int32_t DIV_RED_DOT() override { return ABTestAutoHelper::GetDIV_RED_DOT(); }
    bool IsNewAutoMergeUI() override { return ABTestHelper::IsNewAutoMergeUI(); }
    bool HasHaptic() override { return ABTestHelper::HasHaptic(); }
    bool HasCrazyModeLimit() override { return ABTestHelper::HasCrazyModeLimit(); }
    std::int32_t GetShopAdType() override { return ABTestHelper::GetShopAdType(); }
    bool UseNewTaskMode() override { return ABTestHelper::UseNewTaskMode(); }
    bool ShouldShopReverse() override { return ABTestHelper::ShouldShopReverse(); }
    bool HasHomeAd() override { return ABTestHelper::HasHomeAd(); }
    // For an organic player this also writes a preference, as GetBonusDogType does on each call.
    std::int32_t GetBonusDogType() override {
        return static_cast<std::int32_t>(ABTestManager::GetBonusDogType());
    }
    std::int32_t GetNewChipEntranceSecond() override {
        return ABTestManager::GetNewChipEntranceSecond();
    }
    float GetGiftBoxProbability() override { return ABTestManager::GetGiftBoxProbability(); }
    std::int32_t GetQuickBuyType() override {
        return static_cast<std::int32_t>(ABTestManager::GetQuickBuyType());
    }
    std::int32_t GetUserDimen() override {
        return static_cast<std::int32_t>(ABTestManager::GetUserDimen());
    }
    bool HasCLevelStrategy() override { return ABTestManager::HasCLevelStrategy(); }
    std::int32_t AdShownTimes() override { return UserGroupHelper::AdShownTimes(); }
    // More than a store: the write can change the user group, which records analytics events and,
    // on entering B, calls the Ads service.
    void AdShownTimes(std::int32_t value) override { UserGroupHelper::AdShownTimes(value); }
    std::int32_t AdClickTimes() override { return UserGroupHelper::AdClickTimes(); }
    void AdClickTimes(std::int32_t value) override { UserGroupHelper::AdClickTimes(value); }
    UserGroup GetUserGroup() override { return UserGroupHelper::GetUserGroup(); }
    std::string_view GetUserGroupName() override { return UserGroupHelper::GetUserGroupName(); }
};

// Accepts exactly `get` and a key. The answer comes from Lookup, so it can be a built-in text as
// well as a fetched one, and "source" tells which.
Reply ConfigCommand(const CommandLine& line) {
    if (line.args.size() != 2 || line.args[0] != "get") {
        return Reply::Error("usage: config get KEY");
    }
    const RemoteConfigManager* manager = RemoteConfigManager::Instance();
    if (manager == nullptr) {
        return Reply::Error("no remote configuration");
    }
    const auto value = manager->Lookup(line.args[1]);
    // Only a missing value is an error; a value with empty text is still answered with Ok.
    if (!value) {
        return Reply::Error("no remote value " + std::string(line.args[1]));
    }
    return Reply::Ok({{"value", value->text},
                      {"source", std::string(platform::ValueSourceName(value->source))}});
}

// The first three members are left out while there is no manager, so a reader of the state must
// not rely on them. The group is worked out from the current counters, not taken from the last
// reported name, and reading it here reports nothing.
void WriteState(nlohmann::ordered_json& state) {
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    if (const RemoteConfigManager* manager = RemoteConfigManager::Instance()) {
        config["dependencyStatus"] = manager->dependencyStatus();
        config["initialized"] = manager->isFirebaseInitialized();
        config["fortuneBonusValue"] = manager->fortuneBonusValue();
    }
    config["userGroup"] = std::string(UserGroupHelper::GetUserGroupName());
    config["adShown"] = UserGroupHelper::AdShownTimes();
    config["adClick"] = UserGroupHelper::AdClickTimes();
    state["config"] = std::move(config);
}

}  // namespace

void InstallConfig(GameContext& context) {
    context.Provide<Experiments>(std::make_unique<ExperimentsOwner>());

    platform::DesktopRemoteConfigSettings settings;
    settings.dataFolder = context.launch().dataFolder;
    NetContext& net = NetContext::Instance();
    // The document is requested from the same server as the game's other calls, with the net
    // client's own HTTP settings.
    settings.documentUrl = net.BaseUrl() + std::string(platform::kRemoteConfigPath);
    settings.http = net.Client().Settings();
    engine::GameObject& object = context.runtime().scene().CreateObject("RemoteConfigManager");
    auto& manager = object.AddComponent<RemoteConfigManager>();
    // The service has to be in place before the manager's Start runs. Start checks the
    // dependencies only when it finds a service; without one it would just request the bonus
    // configuration, and no remote value would be fetched.
    manager.SetService(std::make_unique<platform::DesktopRemoteConfig>(std::move(settings)));

    // Both screen callbacks hold this scene by reference, so it must outlive the registrations.
    engine::Scene& scene = context.runtime().scene();
    context.Keep(RouterManager::RegisterScreen(
        std::string(UserGroupPanel::kScreenId),
        [&scene](const ScreenArgs& /*args*/) { (void)ShowUserGroupPanel(scene); }));
    context.Keep(RouterManager::RegisterScreen(
        std::string(ABTestDialog::kScreenId),
        [&scene](const ScreenArgs& /*args*/) { (void)ShowABTestDialog(scene); }));

    context.commands().Register("config", ConfigCommand);
    // The listed name must match the member that WriteState fills.
    context.commands().AddStateProvider(WriteState, {"config"});
}

}  // namespace wumble
