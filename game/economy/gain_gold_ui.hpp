#pragma once

#include <string>

#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"

namespace wumble {

// The "Random Rewards" dialog that announces a merge's cash. Shown by activating its object,
// closed by deactivating it.
class GainGoldUI : public engine::Component {
  public:
    // Seconds of one full turn of the light behind the reward.
    static constexpr float kLightTurnSeconds = 4.0f;
    // Seconds after a claim's time mark before the rating dialog is asked again.
    static constexpr double kRatingMarkSeconds = 86'400.0;
    // While the city's discovery is at most this level, a claim points at "CashOut".
    static constexpr int kCashOutGuideDiscover = 2;
    static constexpr int kRatingMinDiscover = 4;

    engine::WeakObject lightImage;              // turns endlessly
    engine::WeakRef<engine::Text> winText;      // "Win {0}"
    engine::WeakRef<engine::Text> titleText;    // "Random Rewards"
    engine::WeakRef<engine::Text> balanceText;  // the cash balance

    // Starts the light's endless turn (scene references are set by then).
    void Start() override;
    void OnDestroy() override;

    // Records "Velmora_coin_get", fills the texts with `glodnum` and the balance, and shows.
    void OpenGainGoldUI(float glodnum);
    // Marks the dialog as seen once and closes, asking for the rating dialog or the
    // after-cash-gain interstitial as the rules of the claim say.
    void OnClaimButton();

    [[nodiscard]] float amount() const { return amount_; }

  private:
    void Close();

    float amount_ = 0.0f;
    engine::TweenHandle spin_;
};

// The text of a language key in the current language (the key itself when untranslated).
[[nodiscard]] std::string LanguageText(const std::string& key);

}  // namespace wumble
