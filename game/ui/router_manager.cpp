/*
 * Maps screen ids to opener functions, so that callers can open shared screens without holding
 * them. RegisterScreen appends an entry to one process-wide list and hands back a
 * ScreenRegistration whose key removes that entry again; Open finds the newest entry for an id and
 * calls it. Several operations try Open first and fall back to a scene object; others show an
 * object, open a web page or raise an event directly. The list has no lock, so registering, ending
 * and opening must stay on one thread.
 */
#include "game/ui/router_manager.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/scene/game_object.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/board_slots.hpp"
#include "game/services/experiments.hpp"
#include "game/services/notices.hpp"
#include "game/services/service.hpp"
#include "game/services/web_pages.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

// `key` tells apart entries that share an `id`, so ending one registration cannot remove
// another's.
struct RegisteredScreen {
    std::uint64_t key = 0;
    std::string id;
    ScreenOpener opener;
};

// Built on first use, so a screen may register during static initialisation. Entries stay in
// registration order, which Latest relies on.
std::vector<RegisteredScreen>& Registry() {
    static std::vector<RegisteredScreen> screens;
    return screens;
}

// Starts at 1 because key 0 marks a registration that holds nothing.
std::uint64_t g_nextKey = 1;

// Searches from the newest entry back: with keys 1 and 2 both under "TaskUI", 2 answers, and 1
// does again once 2 ends. The pointer is good until the list next changes.
const RegisteredScreen* Latest(std::string_view id) {
    const auto& screens = Registry();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        if (it->id == id) {
            return &*it;
        }
    }
    return nullptr;
}

// Opens the registered screen, else shows the referenced object.
void OpenScreen(std::string_view id, const engine::WeakObject& screen,
                const ScreenArgs& args = {}) {
    // The arguments reach a registered opener; the fallback object is just shown, without them.
    if (!RouterManager::Open(id, args)) {
        ui::SetShown(screen, true);
    }
}

}  // namespace

ScreenRegistration::ScreenRegistration(ScreenRegistration&& other) noexcept
    : key_(std::exchange(other.key_, 0)) {}

ScreenRegistration& ScreenRegistration::operator=(ScreenRegistration&& other) noexcept {
    if (this != &other) {
        // The entry held so far must go first; overwriting its key would leave it in the list with
        // no holder to remove it.
        End();
        key_ = std::exchange(other.key_, 0);
    }
    return *this;
}

ScreenRegistration::~ScreenRegistration() {
    End();
}

// May be called early and repeatedly: the key drops to 0, so the destructor then finds nothing to
// do.
void ScreenRegistration::End() {
    if (key_ == 0) {
        return;
    }
    auto& screens = Registry();
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        if (it->key == key_) {
            screens.erase(it);
            break;
        }
    }
    key_ = 0;
}

ScreenRegistration RouterManager::RegisterScreen(std::string id, ScreenOpener opener) {
    const std::uint64_t key = g_nextKey++;
    Registry().push_back({key, std::move(id), std::move(opener)});
    return ScreenRegistration(key);
}

bool RouterManager::Open(std::string_view id, const ScreenArgs& args) {
    const RegisteredScreen* screen = Latest(id);
    // An entry with an empty opener counts as not opened here, although HasScreen answers true for
    // it.
    if (screen == nullptr || !screen->opener) {
        return false;
    }
    // A copy: the opener may register or end screens while it runs.
    const ScreenOpener opener = screen->opener;
    opener(args);
    return true;
}

bool RouterManager::HasScreen(std::string_view id) {
    return Latest(id) != nullptr;
}

void RouterManager::OpenEggDialog() {
    ui::SetShown(eggDialog, true);
}

void RouterManager::CloseEggDialog(bool /*showNagaIcon*/) {
    ui::SetShown(eggDialog, false);
}

void RouterManager::OpenLuckyMoneyDailog() {
    ui::SetShown(luckyMoneyDialog, true);
    UsageAnalytics::Record("Velmora_redenvelope_click");
}

void RouterManager::CloseLuckyMoneyDialog() {
    ui::SetShown(luckyMoneyDialog, false);
}

void RouterManager::OpenTask() {
    OpenScreen(ScreenIds::Task, taskUI);
}

void RouterManager::OpenDoubleInCome() {
    OpenScreen(ScreenIds::DoubleIncome, doubleIncome);
}

void RouterManager::OpenAchi() {
    OpenScreen(ScreenIds::Achievement, achievementUI);
}

void RouterManager::OpenAutoMerge() {
    UsageAnalytics::Record("Velmora_AutoMerge_Dialog_Show");
    // No id is involved: the experiment picks which of the two referenced objects is shown.
    ui::SetShown(Service<Experiments>::Get().IsNewAutoMergeUI() ? autoMergeNew : autoMerge, true);
}

void RouterManager::ShowGetDrawCountDialog() {
    if (BaseCommonDialog* dialog = getDrawCountDialog.get()) {
        dialog->Show();
    }
}

void RouterManager::ShowABTestDialog() {
    if (Open(ScreenIds::ABTestDialog)) {
        return;
    }
    if (BaseCommonDialog* dialog = ABTestDialog.get()) {
        dialog->Show();
    }
}

void RouterManager::ShowCrazyModeTip() {
    OpenScreen(ScreenIds::CrazyModeTip, crazyBox);
}

void RouterManager::ShowDebugUI() {
    OpenScreen(ScreenIds::DebugUI, debugUI);
}

void RouterManager::OpenZeroMoneyUrl() {
    Service<WebPages>::Get().OpenZeroMoneyUrl();
}

void RouterManager::OpenAmazonSignUrl(std::string_view source) {
    Service<WebPages>::Get().OpenAmazonSignUrl(source);
}

void RouterManager::OpenFortuneDogUrl() {
    Service<WebPages>::Get().OpenFortuneDogUrl();
}

void RouterManager::openPrizeCenter() {
    (void)Open(ScreenIds::PrizeCenter);
    // Recorded whether or not a screen was registered to open.
    UsageAnalytics::RecordEvent("prize_center_click");
}

void RouterManager::openPuzzleOrRaffleDialog(std::int32_t type) {
    ScreenArgs args;
    args.kind = type;
    OpenScreen(ScreenIds::PuzzleOrRaffleDialog, puzzleOrFreeRaffleTicketUI, args);
}

void RouterManager::openRewardPuzzleDialog(std::int32_t puzzle) {
    ScreenArgs args;
    args.kind = puzzle;
    OpenScreen(ScreenIds::RewardPuzzleDialog, rewardPuzzleUI, args);
}

void RouterManager::ShowDoubleRewardUI(std::int64_t coin, std::int32_t source) {
    ScreenArgs args;
    args.amount = coin;
    args.kind = source;
    OpenScreen(ScreenIds::DoubleRewardUI, doubleRewardUI, args);
}

void RouterManager::JumpToMail(std::string_view email, std::string_view subject,
                               std::string_view body) {
    std::string url = "mailto:";
    url.append(email).append("?subject=").append(subject).append("&body=").append(body);
    Service<WebPages>::Get().OpenURL(url);
}

void RouterManager::NoSlotTip() {
    BoardSlots& slots = Service<BoardSlots>::Get();
    // 24 active slots still pass and 25 go to the notice; so does a board that has no ad slot
    // index to give.
    if (Service<Experiments>::Get().GetNoSlotTipType() == 3 && slots.GetActiveSlotCount() <= 24) {
        if (const auto index = slots.GetAdSlotIndex()) {
            GridUpgradeArgs args;
            args.index = *index;
            // `args` lives in this block, so a handler must copy the index rather than keep the
            // pointer.
            EventManager::Instance().DispatchEvent(EventDefine::GridUpgradeClick, instance, &args);
            return;
        }
    }
    Service<Notices>::Get().OpenShortNotice("There aren't enough kenny.", "I'm sorry, master.",
                                            false);
}

}  // namespace wumble
