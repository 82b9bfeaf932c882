#pragma once

#include <string_view>

#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"

namespace wumble {

// The check-in reminder: a panel pointing to the check-in web page. No feature of the game shows
// it yet; the scene or a later campaign calls Show.
class DailyCheckGuide : public engine::Component {
  public:
    // The date text of the last reminder shown.
    static constexpr std::string_view DAILY_CHECK_DATE = "DAILY_CHECK_DATE";

    engine::WeakObject panel;

    // Shows the panel, records "Velmora_SignIn_Remind_Show" (by name only) and stores `date`
    // under "DAILY_CHECK_DATE".
    void Show(std::string_view date);
    // Opens the phone page with source "check", hides the panel, raises "AmazonCheckPopShow" and
    // records "Velmora_SignIn_Remind_Click" (by name only).
    void OnGoCheck();
    // Hides the panel and raises "AmazonCheckPopShow".
    void OnClose();

  private:
    void Hide();
};

}  // namespace wumble
