/*
 * Checks two parts of the server core by calling them directly, with no server running. One part
 * splits a Cookie header into ordered pairs, looks a value up in them and judges whether a token
 * may be used. The other turns fault text into a plan, and an injector then counts calls against
 * that plan to choose the ones that get a fault. The table tests print their input on failure,
 * which points to the row that broke.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/core/cookie.hpp"
#include "server/core/fault.hpp"

namespace {

using Cookies = std::vector<std::pair<std::string, std::string>>;

// Whole vectors are compared, so a missing, extra or reordered pair fails. Blanks around names and
// values are trimmed, an empty value is kept, and entries with no "=" or no name are dropped. The
// first "=" splits, so "a=b=c" gives "a" and "b=c".
TEST(CookieHeader, ReadsBothClientForms) {
    struct CookieCase {
        const char* header;
        Cookies expected;
    };
    const CookieCase cases[] = {
        {"auth_token=T; bc_v=3; organic=0", {{"auth_token", "T"}, {"bc_v", "3"}, {"organic", "0"}}},
        {"auth_token=T; init_version=105; bc_v=3;",
         {{"auth_token", "T"}, {"init_version", "105"}, {"bc_v", "3"}}},
        {"  auth_token = T ;organic=1", {{"auth_token", "T"}, {"organic", "1"}}},
        {"auth_token=; organic=1", {{"auth_token", ""}, {"organic", "1"}}},
        {"noequals; =nameless; a=b=c", {{"a", "b=c"}}},
        {"", {}},
        {";;;", {}},
    };
    for (const CookieCase& c : cases) {
        EXPECT_EQ(server::ParseCookieHeader(c.header), c.expected) << c.header;
    }
}

// Names match by exact case. An absent name gives nullopt, which stays distinct from a name that
// was sent with an empty value.
TEST(CookieHeader, FirstEntryOfANameWins) {
    const Cookies cookies = server::ParseCookieHeader("auth_token=first; auth_token=second");
    EXPECT_EQ(server::CookieValue(cookies, "auth_token"), "first");
    EXPECT_EQ(server::CookieValue(cookies, "AUTH_TOKEN"), std::nullopt);
}

TEST(CookieHeader, AcceptableTokens) {
    struct TokenCase {
        std::string token;
        bool accepted;
    };
    // Length must be 1 to 512, so 512 passes and 513 fails. The explicit length of 5 keeps the
    // zero byte inside the string; without it the text would end at "nul" and be accepted.
    const TokenCase cases[] = {{"d41d8cd98f00b204e9800998ecf8427e", true},
                               {"A-b_c.~!", true},
                               {"", false},
                               {"has space", false},
                               {"has,comma", false},
                               {std::string("nul\0x", 5), false},
                               {"tab\there", false},
                               {"caf\xc3\xa9", false},
                               {std::string(512, 'a'), true},
                               {std::string(513, 'a'), false}};
    for (const TokenCase& c : cases) {
        EXPECT_EQ(server::IsAcceptableToken(c.token), c.accepted) << c.token;
    }
}

TEST(FaultPlan, ParsesModesAndPeriods) {
    struct PlanCase {
        const char* text;
        bool valid;
        server::FaultMode mode;
        std::uint32_t every;
    };
    using server::FaultMode;
    const PlanCase cases[] = {
        {"500", true, FaultMode::Status500, 1},
        {"timeout", true, FaultMode::Timeout, 1},
        {"slow", true, FaultMode::Slow, 1},
        {"garbage", true, FaultMode::Garbage, 1},
        {"every-3:500", true, FaultMode::Status500, 3},
        {"every-2nd:garbage", true, FaultMode::Garbage, 2},
        {"every-10th:timeout", true, FaultMode::Timeout, 10},
        {"every-1:slow", true, FaultMode::Slow, 1},
        {"every-0:500", false, FaultMode::None, 0},
        {"every-3", false, FaultMode::None, 0},
        {"every-x:500", false, FaultMode::None, 0},
        {"every-3:every-2:500", false, FaultMode::None, 0},
        {"every--3:500", false, FaultMode::None, 0},
        {"every-2000000:500", false, FaultMode::None, 0},
        {"404", false, FaultMode::None, 0},
        {"", false, FaultMode::None, 0},
        {"TIMEOUT", false, FaultMode::None, 0},
    };
    for (const PlanCase& c : cases) {
        const auto plan = server::ParseFaultPlan(c.text);
        ASSERT_EQ(plan.has_value(), c.valid) << c.text;
        // Rejected text has no plan to read, so the None and 0 in those rows are fillers.
        if (plan) {
            EXPECT_EQ(plan->mode, c.mode) << c.text;
            EXPECT_EQ(plan->every, c.every) << c.text;
        }
    }
}

// With a period of 3, calls 3 and 6 out of 7 are hit. The first call is not, so counting starts at
// one.
TEST(FaultInjector, HitsEveryNthRequestOnly) {
    server::FaultInjector injector(server::FaultPlan{server::FaultMode::Garbage, 3});
    std::vector<bool> hits;
    for (int i = 0; i < 7; ++i) {
        hits.push_back(injector.Next() == server::FaultMode::Garbage);
    }
    EXPECT_EQ(hits, (std::vector<bool>{false, false, true, false, false, true, false}));
}

TEST(FaultInjector, NoPlanNeverInjects) {
    server::FaultInjector injector(server::FaultPlan{});
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(injector.Next(), server::FaultMode::None) << i;
    }
}

}  // namespace
