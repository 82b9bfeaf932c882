/*
 * Checks how events for the Android side become lines of JSON, how messages reach the game, and
 * what the fake side records. The event tests are plain conversions from values to text. The
 * access test swaps the process-wide side and its receiver, so it has to put both back before it
 * ends. The fake is used directly, without being installed.
 */
#include "platform/android/android_side.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/android/android_events.hpp"
#include "platform/android/fake_android_side.hpp"

namespace platform {
namespace {

using ::testing::ElementsAre;

// The float 0.1f must be written as 0.1, not as the longer number it becomes when widened to
// double. Entries keep the order they were given in, also inside nested maps.
TEST(AndroidEvents, ParametersKeepTheirKindsAndOrder) {
    const AndroidMap params = {
        {"text", "on"},
        {"int", std::int32_t{5}},
        {"long", std::int64_t{9'000'000'000}},
        {"float", 0.1f},
        {"double", 0.25},
        {"flag", true},
        {"nested", AndroidMap{{"inner", std::int32_t{1}}, {"deeper", AndroidMap{{"x", "y"}}}}},
    };
    EXPECT_EQ(ParamsToJson(params),
              R"({"text":"on","int":5,"long":9000000000,"float":0.1,"double":0.25,"flag":true,)"
              R"("nested":{"inner":1,"deeper":{"x":"y"}}})");
}

TEST(AndroidEvents, NumbersWithoutAJsonFormAreNull) {
    const AndroidMap params = {{"nan", std::nan("")},
                               {"inf", std::numeric_limits<float>::infinity()}};
    EXPECT_EQ(ParamsToJson(params), R"({"nan":null,"inf":null})");
}

// An attribution event carries its token as the name, while revenue has a fixed name and puts its
// details in the parameters.
TEST(AndroidEvents, EachKindHasItsLine) {
    EXPECT_EQ(EventToJsonLine(AnalyticsEvent("Launch", {})),
              R"({"kind":"analytics","name":"Launch","params":{}})");
    EXPECT_EQ(EventToJsonLine(AttributionEvent("ab12cd")),
              R"({"kind":"attribution","name":"ab12cd","params":{}})");
    EXPECT_EQ(EventToJsonLine(RevenueEvent(0.0125, "sim", "unit-1")),
              R"({"kind":"revenue","name":"ad_revenue","params":{"revenue":0.0125,)"
              R"("network":"sim","adUnit":"unit-1"}})");
}

// JSON text must be UTF-8, so these bytes cannot be copied as they are; what matters here is that
// a line still comes out.
TEST(AndroidEvents, TextThatIsNotUtf8DoesNotBreakTheLine) {
    const std::string line = EventToJsonLine(AnalyticsEvent("bad\xff", {{"k", "v\xfe"}}));
    EXPECT_NE(line.find(R"("kind":"analytics")"), std::string::npos);
}

TEST(AndroidSideAccess, MessagesReachTheReceiverWhichFollowsANewSide) {
    auto previous = SetAndroidSide(std::make_unique<FakeAndroidSide>());
    EXPECT_FALSE(Android().SendToGame("showRedeemEntrance")) << "nobody listens yet";

    std::vector<std::string> received;
    Android().SetMessageReceiver([&](std::string_view method, std::string_view arg) {
        received.push_back(std::string(method) + "(" + std::string(arg) + ")");
        return method != "unknown";
    });
    EXPECT_TRUE(Android().SendToGame("RecordMediaSource", "tiktok"));
    EXPECT_FALSE(Android().SendToGame("unknown"));

    // Null does not leave the game without a side: Android() still answers, and the receiver set
    // on the earlier side is carried over.
    SetAndroidSide(nullptr);
    EXPECT_TRUE(Android().SendToGame("HandlePush"));
    // The refused message is listed too, because the receiver gets it first and its return value
    // becomes the result of SendToGame.
    EXPECT_THAT(received, ElementsAre("RecordMediaSource(tiktok)", "unknown()", "HandlePush()"));

    // The receiver refers to the local `received`, so it must be removed before this test returns.
    Android().SetMessageReceiver(nullptr);
    SetAndroidSide(std::move(previous));
}

TEST(FakeAndroidSide, AnswersWhatItIsToldAndRecordsTheCalls) {
    FakeAndroidSide fake;
    fake.token = "T";
    fake.countryCode = "JP";
    fake.networkOperator = AndroidAnswer<std::string>::Fail("no telephony");
    EXPECT_EQ(fake.getAvailableDeviceInfo(), "T");
    EXPECT_EQ(fake.getCountryCode(), "JP");
    const auto operatorAnswer = fake.getNetworkOperator();
    EXPECT_FALSE(operatorAnswer.value.has_value());
    EXPECT_EQ(operatorAnswer.error, "no telephony");
    fake.firebaseRecord("Launch");
    fake.firebaseRecord("Level", {{"value", "2"}});
    fake.adjustTrackEvent("ab12cd");
    fake.adjustTrackAdRevenue(0.5, "sim", "u");
    fake.ShowToast("hi");

    // Queries are recorded as well: the three above fill calls[0] to calls[2], so the first event
    // is calls[3]. Parameters are noted as JSON, and left out when there are none.
    EXPECT_EQ(fake.calls[3], (FakeAndroidSide::Call{"firebaseRecord", {"Launch"}}));
    EXPECT_EQ(fake.calls[4],
              (FakeAndroidSide::Call{"firebaseRecord", {"Level", R"({"value":"2"})"}}));
    EXPECT_EQ(fake.calls[6], (FakeAndroidSide::Call{"adjustTrackAdRevenue", {"0.5", "sim", "u"}}));
    EXPECT_THAT(fake.toasts, ElementsAre("hi"));
    const auto events = fake.TakeEvents();
    // Two analytics events, one attribution and one revenue; the toast is no event.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], AnalyticsEvent("Level", {{"value", "2"}}));
    EXPECT_EQ(events[2].kind, "attribution");
    EXPECT_EQ(events[3].kind, "revenue");
    EXPECT_TRUE(fake.TakeEvents().empty()) << "taken once";
}

}  // namespace
}  // namespace platform
