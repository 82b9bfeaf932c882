/*
 * Sells double income for a rewarded video. The boost and its end time live in BuffManager: this
 * code adds hours to it and, in each Update, reads it back to pick the offer and the countdown, so
 * a paid video needs no refresh of its own.
 */
#include "game/economy/double_income.hpp"

#include <algorithm>
#include <limits>

#include "engine/scene/game_object.hpp"
#include "game/core/time_utils.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/services/ads.hpp"
#include "game/services/notices.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;

bool DoubleIncomeRuns() {
    return BuffManager::Instance != nullptr && BuffManager::Instance->HasDoubleIncome();
}

}  // namespace

void DoubleIncome::Show() {
    RecordAnalyticsEvent("Velmora_Doublecoinspop_click");
    // Update computes 0 while the boost is off, so −1 makes it write the time text even then.
    shown_ = -1;
    gameObject().SetActive(true);
    RecordAnalyticsEvent("Velmora_Doublecoinspop_Show");
}

void DoubleIncome::Hide() {
    RecordAnalyticsEvent("Velmora_Doublecoinspop_Back_Click");
    Close();
}

void DoubleIncome::Close() {
    gameObject().SetActive(false);
}

void DoubleIncome::AddHours(std::int32_t hours) {
    if (BuffManager* boosts = BuffManager::Instance) {
        // The product is formed in 64 bits and clamped so that the cast below fits: 4 hours give
        // 14400 seconds, a negative count gives 0. Without a BuffManager the hours are dropped.
        const std::int64_t seconds = std::clamp<std::int64_t>(
            std::int64_t{hours} * kSecondsPerHour, 0, std::numeric_limits<std::int32_t>::max());
        boosts->AddDoubleIncomeTime(static_cast<std::int32_t>(seconds));
    }
}

void DoubleIncome::OnVideoAddTimeClick() {
    RecordAnalyticsEvent("Velmora_Doublecoinspop_DoubleAd_Click");
    // The dialog may be gone when the video pays; the hours are added all the same, and just the
    // flag and the closing are skipped.
    engine::WeakRef<DoubleIncome> self(this);
    Service<Ads>::Get().ShowRewardedAD(
        kPlacement,
        [self] {
            DoubleIncome* dialog = self.get();
            const bool first = dialog != nullptr && dialog->firstEnhanceReward;
            // The boost is tested when the video pays, not at the click: off gives 2 hours,
            // running gives 4, and running with the flag set gives 2.
            AddHours(first || !DoubleIncomeRuns() ? kFirstHours : kMoreHours);
            if (dialog != nullptr) {
                dialog->firstEnhanceReward = false;
                dialog->Close();
            }
        },
        [] {
            Service<Notices>::Get().ShowNotice(
                "Umm...", "Sorry, the video is not ready, please try again later.");
        });
}

void DoubleIncome::TaskVideoReward(std::int32_t extra) {
    // Read before the hours are added, since afterwards the boost they start would count as
    // already running.
    firstEnhanceReward = !DoubleIncomeRuns();
    AddHours(extra);
}

void DoubleIncome::Update() {
    const bool runs = DoubleIncomeRuns();
    if (engine::GameObject* offer = give2HText.get()) {
        offer->SetActive(!runs);
    }
    if (engine::GameObject* offer = give4HText.get()) {
        offer->SetActive(runs);
    }
    const std::int64_t left =
        runs ? BuffManager::Instance->SecondsLeft(BuffManager::Kind::DoubleIncome) : 0;
    if (left != shown_) {
        shown_ = left;
        if (engine::Text* text = RemainTimeText.get()) {
            text->text(MTimeUtil::FormatTime(left));
        }
    }
}

}  // namespace wumble
