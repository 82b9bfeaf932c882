/*
 * Shows and hides the check-in reminder and reports its use to analytics. Both ways out hide the
 * panel first and then raise AmazonCheckPopShow, so the event goes out with the panel already
 * hidden.
 */
#include "game/tasks/daily_check_guide.hpp"

#include "engine/scene/game_object.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/services/service.hpp"
#include "game/services/web_pages.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

void DailyCheckGuide::Show(std::string_view date) {
    ui::SetShown(panel, true);
    UsageAnalytics::Record("Velmora_SignIn_Remind_Show");
    // Each showing overwrites the stored date, so only the latest one is kept.
    PersistenDataHelper::SetString(DAILY_CHECK_DATE, date);
}

void DailyCheckGuide::OnGoCheck() {
    Service<WebPages>::Get().OpenPhonePage("check");
    Hide();
    EventManager::Instance().DispatchEvent(EventDefine::AmazonCheckPopShow, this);
    UsageAnalytics::Record("Velmora_SignIn_Remind_Click");
}

void DailyCheckGuide::OnClose() {
    Hide();
    EventManager::Instance().DispatchEvent(EventDefine::AmazonCheckPopShow, this);
}

void DailyCheckGuide::Hide() {
    ui::SetShown(panel, false);
}

}  // namespace wumble
