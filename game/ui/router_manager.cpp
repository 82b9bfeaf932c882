#include "game/ui/router_manager.hpp"

#include <string>

#include "engine/log/log.hpp"
#include "engine/scene/game_object.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/ui/ui_seams.hpp"

namespace wumble {

namespace {

void SetShown(const engine::WeakObject& screen, bool shown) {
    if (engine::GameObject* object = screen.get()) {
        object->SetActive(shown);
    }
}

// Opens through the installed seam, else shows the referenced screen.
template <typename Seam, typename... Args>
void OpenScreen(const Seam& seam, const engine::WeakObject& screen, Args... args) {
    if (seam) {
        seam(args...);
    } else {
        SetShown(screen, true);
    }
}

}  // namespace

void RouterManager::OpenEggDialog() {
    SetShown(eggDialog, true);
}

void RouterManager::CloseEggDialog(bool /*showNagaIcon*/) {
    SetShown(eggDialog, false);
}

void RouterManager::OpenLuckyMoneyDailog() {
    SetShown(luckyMoneyDialog, true);
    UISeams::Instance().UsageAnalytics.Record("Velmora_redenvelope_click");
}

void RouterManager::CloseLuckyMoneyDialog() {
    SetShown(luckyMoneyDialog, false);
}

void RouterManager::OpenTask() {
    OpenScreen(UISeams::Instance().Screens.OpenTask, taskUI);
}

void RouterManager::OpenDoubleInCome() {
    SetShown(doubleIncome, true);
}

void RouterManager::OpenAchi() {
    OpenScreen(UISeams::Instance().Screens.OpenAchi, achievementUI);
}

void RouterManager::OpenAutoMerge() {
    UISeams& seams = UISeams::Instance();
    seams.UsageAnalytics.Record("Velmora_AutoMerge_Dialog_Show");
    SetShown(seams.ABTestHelper.IsNewAutoMergeUI() ? autoMergeNew : autoMerge, true);
}

void RouterManager::ShowGetDrawCountDialog() {
    if (BaseCommonDialog* dialog = getDrawCountDialog.get()) {
        dialog->Show();
    }
}

void RouterManager::ShowABTestDialog() {
    if (BaseCommonDialog* dialog = ABTestDialog.get()) {
        dialog->Show();
    }
}

void RouterManager::ShowCrazyModeTip() {
    OpenScreen(UISeams::Instance().Screens.ShowCrazyModeTip, crazyBox);
}

void RouterManager::ShowDebugUI() {
    OpenScreen(UISeams::Instance().Screens.ShowDebugUI, debugUI);
}

void RouterManager::OpenZeroMoneyUrl() {
    UISeams::Instance().WebView.OpenZeroMoneyUrl();
}

void RouterManager::OpenAmazonSignUrl(std::string_view source) {
    UISeams::Instance().WebView.OpenAmazonSignUrl(source);
}

void RouterManager::OpenFortuneDogUrl() {
    UISeams::Instance().WebView.OpenFortuneDogUrl();
}

void RouterManager::openPrizeCenter() {
    UISeams& seams = UISeams::Instance();
    if (seams.Screens.openPrizeCenter) {
        seams.Screens.openPrizeCenter();
    }
    seams.UsageAnalytics.RecordEvent("prize_center_click");
}

void RouterManager::openPuzzleOrRaffleDialog(std::int32_t type) {
    OpenScreen(UISeams::Instance().Screens.openPuzzleOrRaffleDialog, puzzleOrFreeRaffleTicketUI,
               type);
}

void RouterManager::openRewardPuzzleDialog(std::int32_t puzzle) {
    OpenScreen(UISeams::Instance().Screens.openRewardPuzzleDialog, rewardPuzzleUI, puzzle);
}

void RouterManager::ShowDoubleRewardUI(std::int64_t coin, std::int32_t source) {
    OpenScreen(UISeams::Instance().Screens.ShowDoubleRewardUI, doubleRewardUI, coin, source);
}

void RouterManager::JumpToMail(std::string_view email, std::string_view subject,
                               std::string_view body) {
    std::string url = "mailto:";
    url.append(email).append("?subject=").append(subject).append("&body=").append(body);
    UISeams::Instance().Application.OpenURL(url);
}

void RouterManager::NoSlotTip() {
    UISeams& seams = UISeams::Instance();
    if (seams.ABTestHelper.GetNoSlotTipType() == 3 &&
        seams.LevelProgress.GetActiveSlotCount() <= 24) {
        if (const auto index = seams.LevelProgress.GetAdSlotIndex()) {
            GridUpgradeArgs args;
            args.index = *index;
            EventManager::Instance().DispatchEvent(EventDefine::GridUpgradeClick, instance, &args);
            return;
        }
    }
    seams.NoticeUI.OpenShortNotice("There aren't enough kenny.", "I'm sorry, master.", false);
}

}  // namespace wumble
