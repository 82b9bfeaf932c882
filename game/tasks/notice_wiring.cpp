/*
 * Fills the function slots of the board, UI and tasks seams with lambdas, through which those
 * modules reach the notice dialog, the router and the board's data. The lambdas capture nothing
 * and look up their target when called, so a board may appear or go after installation. Where the
 * merge board is missing, a default answers instead. Several UI and tasks slots forward to the
 * board's own seams, so whatever those hold at the time of the call is what runs.
 */
#include "game/tasks/notice_wiring.hpp"

#include <optional>
#include <string_view>

#include "game/board/board_seams.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_manager.hpp"
#include "game/tasks/notice_ui.hpp"
#include "game/tasks/tasks_seams.hpp"
#include "game/ui/router_manager.hpp"
#include "game/ui/ui_seams.hpp"

namespace wumble {

namespace {

// The board's notices carry no mood; its level-ups are the good news among them.
bool IsGoodNews(std::string_view title) {
    // An exact match on the untranslated title: if the board's wording changes, its level-ups lose
    // the stars and light without any error.
    return title == "Level up!";
}

}  // namespace

void InstallNoticeSeams() {
    BoardSeams& board = BoardSeams::Instance();
    // Title comes first here, but content comes first in ShowShortNotice. Both are string views,
    // so the compiler does not catch a swap.
    board.GBUIManager.ShowNotice = [](std::string_view title, std::string_view content) {
        if (content.empty()) {
            NoticeUI::OpenNoContentNotice(title, {}, IsGoodNews(title));
        } else {
            NoticeUI::OpenNotice(content, title, {}, IsGoodNews(title), false);
        }
    };
    board.GBUIManager.ShowShortNotice = [](std::string_view content, std::string_view title) {
        NoticeUI::OpenShortNotice(content, title, {}, IsGoodNews(title));
    };
    board.RouterManager.ShowNoSlotTip = [] { RouterManager::NoSlotTip(); };

    UISeams& ui = UISeams::Instance();
    ui.NoticeUI.OpenShortNotice = [](std::string_view content, std::string_view title,
                                     bool isPositive) {
        NoticeUI::OpenShortNotice(content, title, {}, isPositive);
    };
    ui.ABTestHelper.GetNoSlotTipType = [] {
        return BoardSeams::Instance().ABTestHelper.GetNoSlotTipType();
    };
    // Without a board every slot counts as taken and none can be bought: the notice shows.
    ui.LevelProgress.GetActiveSlotCount = [] {
        const MergeManager* manager = MergeManager::instance;
        return manager != nullptr ? manager->GetActiveSlotCount() : 25;
    };
    ui.LevelProgress.GetAdSlotIndex = [] {
        const MergeManager* manager = MergeManager::instance;
        // A missing board and a board without an ad slot both give nullopt, which keeps them apart
        // from a real slot of index 0.
        const ItemSlot* slot = manager != nullptr ? manager->GetAdGridItemSlot() : nullptr;
        return slot != nullptr ? std::optional<std::int32_t>(slot->index) : std::nullopt;
    };
    ui.UsageAnalytics.Record = [](std::string_view path) {
        BoardSeams::Instance().UsageAnalytics.Record(path);
    };
    ui.UsageAnalytics.RecordEvent = [](std::string_view name) {
        BoardSeams::Instance().UsageAnalytics.RecordEvent(name, {});
    };

    TasksSeams& tasks = TasksSeams::Instance();
    tasks.MergeManager.GetFreeItemSlotCount = [] {
        const MergeManager* manager = MergeManager::instance;
        // One free slot, not zero, so that a missing board does not read as a full one.
        return manager != nullptr ? manager->GetFreeItemSlotCount() : 1;
    };
    tasks.CityManager.shouldShowRedDot = [](std::string_view city) {
        return BoardCity().shouldShowRedDot(city);
    };
    tasks.CityManager.discoverRebuild = [] { return BoardCity().currentCity().discoverRebuild; };
    tasks.DoubleIncome.IsDoubleCoin = [] {
        return BoardSeams::Instance().DoubleIncome.IsDoubleCoin();
    };
    tasks.UsageAnalytics.Record = [](std::string_view path) {
        BoardSeams::Instance().UsageAnalytics.Record(path);
    };
}

}  // namespace wumble
