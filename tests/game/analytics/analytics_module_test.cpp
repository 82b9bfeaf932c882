// The records that folders below the analytics front raise on the bus, as the front sends them.
#include "game/analytics/analytics_module.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/services/records.hpp"
#include "tests/game/analytics/analytics_fixture.hpp"

namespace wumble {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Call = platform::FakeAndroidSide::Call;

// Raises records through the free record functions and compares the raw calls that an
// AnalyticsRecordListener makes on the fake Android side. The first test runs a table of raise
// functions, each with the exact call name and arguments it must cause. The second shows that the
// path is cut once the listener is destroyed. Both depend on the listener's lifetime, because
// nothing else connects the records to the front.
TEST_F(AnalyticsTest, TheListenerSendsEachRecordAsTheFrontDoes) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::vector<Call> expected;
    };
    const std::vector<Case> cases = {
        {"a name-only record sends nothing", [] { RecordAnalytics("Homepage_Swap_Click"); }, {}},
        {"an event without parameters uses the one-argument call",
         [] { RecordAnalyticsEvent("Launch"); },
         {{"firebaseRecord", {"Launch"}}}},
        {"an event keeps its parameters",
         [] {
             RecordAnalyticsEvent("Homepage_Merge_Click", {{"value", "3"}});
         },
         {{"firebaseRecord", {"Homepage_Merge_Click", R"({"value":"3"})"}}}},
        {"the launch attribution sends its configured token",
         [] { RecordAttribution(AttributionToken::launch); },
         {{"adjustTrackEvent", {"uuidhl"}}}},
        {"the merge attribution sends its configured token",
         [] { RecordAttribution(AttributionToken::merge_click); },
         {{"adjustTrackEvent", {"kkq03z"}}}},
    };
    // One listener serves the whole table. It is not used by name, since being alive is its whole
    // part here.
    AnalyticsRecordListener listener;
    for (const Case& c : cases) {
        // Calls pile up on the fake side; without this the third case would still see the call of
        // the second.
        android->calls.clear();
        c.raise();
        EXPECT_EQ(android->calls, c.expected) << c.name;
    }
}

TEST_F(AnalyticsTest, WithoutTheListenerRecordsReachNoOne) {
    { AnalyticsRecordListener listener; }
    // The listener has already died with its block, so these records find no receiver.
    RecordAnalyticsEvent("Launch");
    RecordAttribution(AttributionToken::launch);
    EXPECT_THAT(android->calls, IsEmpty());
}

}  // namespace
}  // namespace wumble
