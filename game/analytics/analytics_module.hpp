#pragma once

#include "game/core/event_manager.hpp"
#include "game/services/records.hpp"

namespace wumble {

class GameContext;

// Turns the analytics records that folders below the analytics front raise on the event bus
// (RecordEvents::AnalyticsRecord) into the front's calls. While it lives, every record is sent
// as the front sends it; an attribution record sends its configured token (UsageConst), none
// when the token is empty.
class AnalyticsRecordListener {
  public:
    AnalyticsRecordListener();

  private:
    void OnRecord(void* sender, const AnalyticsRecordArgs* record);

    EventConnection connection_;
};

// The analytics folder's entry point: the record listener, and the console command `events`
// (the analytics, attribution and revenue events sent since the last call).
void InstallAnalytics(GameContext& context);

}  // namespace wumble
