/*
 * Offers a reward a second time for a rewarded video, with a delayed way out. Open stores the
 * amount and source and starts the routine that reveals the take button, DoubleReward uses both
 * stored values, and Close stops the routine before hiding.
 */
#include "game/economy/double_reward_ui.hpp"

#include "engine/scene/game_object.hpp"
#include "game/services/ads.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/notices.hpp"
#include "game/services/service.hpp"

namespace wumble {

const char* DoubleRewardUI::Placement(std::int32_t sourceKind) {
    switch (sourceKind) {
        case Task:
            return kTaskPlacement;
        case Achievement:
            return kAchievementPlacement;
        default:
            return "";
    }
}

void DoubleRewardUI::Open(std::int64_t coin, std::int32_t sourceKind) {
    coinNum = coin;
    source = sourceKind;
    if (engine::Text* text = coinText.get()) {
        text->text("+" + Service<CoinLedger>::Get().GetSuffix(coin));
    }
    if (engine::GameObject* take = getBtn.get()) {
        take->SetActive(false);
    }
    // Over everything its screen holds: it opens from pages drawn over the board (the daily
    // tasks' claim).
    gameObject().SetAsLastSibling();
    gameObject().SetActive(true);
    // A countdown left from an earlier Open would reveal the button less than 5 seconds after this
    // one, so it is stopped before the new one starts.
    StopRoutine(take_);
    take_ = StartRoutine(ShowTakeLater());
}

engine::Routine DoubleRewardUI::ShowTakeLater() {
    co_await engine::WaitForSeconds(kTakeDelaySeconds);
    if (engine::GameObject* take = getBtn.get()) {
        take->SetActive(true);
    }
}

void DoubleRewardUI::DoubleReward() {
    engine::WeakRef<DoubleRewardUI> self(this);
    Service<Ads>::Get().ShowRewardedAD(
        Placement(source),
        [self] {
            // The amount is read from the dialog when the video pays, not copied at the click, so
            // the payment needs the dialog to exist still.
            if (DoubleRewardUI* dialog = self.get()) {
                Service<CoinLedger>::Get().AddCoins(dialog->coinNum);
                dialog->Close();
            }
        },
        [] {
            Service<Notices>::Get().ShowNotice(
                "Umm...", "Sorry, the video is not ready, please try again later.");
        });
}

void DoubleRewardUI::Close() {
    StopRoutine(take_);
    take_ = {};
    gameObject().SetActive(false);
}

}  // namespace wumble
