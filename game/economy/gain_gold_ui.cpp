/*
 * Shows a won cash amount and, once it is claimed, picks what follows: the rating dialog, an
 * interstitial, the trail effect or the hand guide. OpenGainGoldUI fills the labels and activates
 * the object; OnClaimButton closes it on every path, choosing by remote configuration, the city's
 * discover value and two stored rating values. The amount is displayed and recorded, and no step
 * here adds it to the balance.
 */
#include "game/economy/gain_gold_ui.hpp"

#include <charconv>

#include "engine/core/clock.hpp"
#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_house.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/ads.hpp"
#include "game/services/records.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"

namespace wumble {

namespace {

// Keys of the rating dialog.
constexpr std::string_view kStarLevels = "starLevels";
constexpr std::string_view kTimeMark = "timeMark";

}  // namespace

std::string LanguageText(const std::string& key) {
    // A key without a language entry is returned unchanged, so the English keys serve as the
    // fallback texts.
    return WumbleStaticDataManager::Instance().getDictDataByStr<LanguageSData>(key).value_or(key);
}

void GainGoldUI::Start() {
    if (engine::GameObject* image = lightImage.get()) {
        // The target is one full turn back from the current angle, so every restart begins at the
        // angle where the last loop ended, and the linear ease keeps the speed even across it.
        engine::RectTransform& light = image->transform();
        spin_ = engine::DORotate(BoardTweens(gameObject()), light, light.rotation() - 360.0f,
                                 kLightTurnSeconds)
                    .SetEase(engine::Ease::Linear)
                    .SetLoops(-1, engine::LoopType::Restart);
    }
}

void GainGoldUI::OnDestroy() {
    // The spin loops without end, so it has to be stopped by hand before the light it turns goes
    // away.
    spin_.Kill();
}

void GainGoldUI::OpenGainGoldUI(float glodnum) {
    amount_ = glodnum;
    RecordAnalyticsEvent("Velmora_coin_get",
                         {{"record", engine::format::Fixed2(glodnum)},
                          {"level", std::to_string(BoardCity().currentCity().discover)},
                          {"type", "random_reward"}});
    if (engine::Text* win = winText.get()) {
        win->text(engine::format::Composite(LanguageText("Win {0}"),
                                            {StaticDataGetter::CurrencyConversion(glodnum)}));
    }
    if (engine::Text* title = titleText.get()) {
        title->text(LanguageText("Random Rewards"));
    }
    // Without a CoinDataManager the label keeps its earlier text.
    if (engine::Text* balance = balanceText.get();
        balance != nullptr && CoinDataManager::Instance != nullptr) {
        balance->text(
            StaticDataGetter::CurrencyConversion(CoinDataManager::Instance->GetCurrentCoin()));
    }
    gameObject().SetActive(true);
}

void GainGoldUI::Close() {
    gameObject().SetActive(false);
}

void GainGoldUI::OnClaimButton() {
    PersistenDataHelper::SetInt(prefkeys::kHasShownGainGoldDialogBefore, 1);
    const std::int32_t discover = BoardCity().currentCity().discover;
    if (Service<RemoteConfig>::Get().shouldShowEvaluateDialog() && discover >= kRatingMinDiscover) {
        const std::int32_t starLevels = engine::Prefs().GetInt(kStarLevels, 0);
        const std::string timeMark = engine::Prefs().GetString(kTimeMark);
        // Three cases: starLevels other than 1 with no mark opens the rating dialog; starLevels 1
        // goes to the interstitial whatever the mark holds; otherwise the age of the mark decides.
        if (starLevels != 1 && timeMark.empty()) {
            Service<Screens>::Get().Open(ScreenId::EvaluateDialog, {});
            Close();
            Service<Screens>::Get().Open(ScreenId::TrailEffect, {});
        } else if (starLevels == 1) {
            Service<Ads>::Get().TryShowInterAfterCashGain({});
        } else {
            // The rating dialog writes a blank before the seconds.
            std::int64_t markSeconds = 0;
            const char* first = timeMark.data();
            const char* last = first + timeMark.size();
            // std::from_chars does not skip leading blanks itself and would reject " 120" without
            // this loop.
            while (first != last && *first == ' ') {
                ++first;
            }
            const auto [stop, error] = std::from_chars(first, last, markSeconds);
            // The number must also reach the end of the text: "120" passes, "120x" stops early,
            // and blanks alone fail. A rejected mark is logged and leads to neither the rating
            // dialog nor an interstitial.
            if (error != std::errc{} || stop != last) {
                engine::log::Warn("timeMark is not a number of seconds: " + timeMark);
            } else if (static_cast<double>(engine::Clock::Instance().NowUtcSeconds() -
                                           markSeconds) < kRatingMarkSeconds) {
                // A mark ahead of the clock gives a negative age and so counts as recent too.
                Service<Ads>::Get().TryShowInterAfterCashGain({});
            } else {
                Service<Screens>::Get().Open(ScreenId::EvaluateDialog, {});
                Service<Screens>::Get().Open(ScreenId::TrailEffect, {});
            }
        }
        Close();
        return;
    }
    Close();
    // The trail effect is passed on as the callback instead of being opened here; it captures
    // nothing, so it does not depend on this dialog, which is already hidden.
    Service<Ads>::Get().TryShowInterAfterCashGain(
        [] { Service<Screens>::Get().Open(ScreenId::TrailEffect, {}); });
    if (discover <= kCashOutGuideDiscover) {
        Service<Tutorial>::Get().ShowHollowHand("CashOut");
    }
}

}  // namespace wumble
